import { Settings2 } from 'lucide-react';
import { useNavigate } from 'react-router';
import { Badge, Button, Card, Chip } from '../../ui';
import { TEMPLATES, documentTypeInfo, type DocumentType } from '../templates/documentTypes';
import type { PrintTemplate } from '../templates/templateRecord';
import { TEMPLATE_LIST_PATH } from './paths';

export interface TemplateBarProps {
  type: DocumentType;
  onTypeChange: (type: DocumentType) => void;
  /** Whether the seller has a template of each type. */
  hasCustom: (type: DocumentType) => boolean;
  /** The template the chosen type prints with, or null for the built-in layout. */
  applied: PrintTemplate | null;
}

/** The document type to print, one chip per type, and which layout it prints with. */
export function TemplateBar({ type, onTypeChange, hasCustom, applied }: TemplateBarProps) {
  const navigate = useNavigate();
  return (
    <Card
      title="Template"
      actions={
        <Button
          variant="ghost"
          size="sm"
          icon={<Settings2 />}
          onClick={() => void navigate(TEMPLATE_LIST_PATH)}
        >
          Manage templates
        </Button>
      }
    >
      <div className="order-printer__types" role="group" aria-label="Document type">
        {TEMPLATES.map((info) => (
          <span key={info.key} className="order-printer__type">
            <Chip
              selected={info.key === type}
              onSelectedChange={() => {
                onTypeChange(info.key);
              }}
            >
              {info.name}
            </Chip>
            {hasCustom(info.key) && (
              <Badge tone="brand" className="order-printer__custom">
                Custom
              </Badge>
            )}
          </span>
        ))}
      </div>
      <p className="order-printer__type-note">
        {documentTypeInfo(type).description}
        {applied !== null && ` Using your custom "${applied.name}" layout.`}
      </p>
    </Card>
  );
}
