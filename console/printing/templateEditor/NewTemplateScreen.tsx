import { ArrowLeft } from 'lucide-react';
import { useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { apiErrorText } from '../../core/api/apiError';
import { AccessDenied } from '../../core/frame/AccessNotice';
import { useScreenAccess } from '../../core/frame/useScreenAccess';
import { Button, Card, IconButton, PageHeader, RadioCards, ScreenPage, TextField } from '../../ui';
import { TEMPLATE_LIST_PATH, templateEditorPath } from '../orderPrinter/paths';
import {
  BACKEND_TYPE,
  TEMPLATES,
  isDocumentType,
  type DocumentType,
} from '../templates/documentTypes';
import { usePrintTemplatesStore } from '../templates/printTemplatesStore';
import { defaultSettings } from '../templates/settings';
import {
  MAX_TEMPLATE_NAME_LENGTH,
  baseFromQuery,
  customTemplateName,
  savedName,
} from './templateNames';
import './NewTemplateScreen.css';

export const BLANK_NAME_MESSAGE = 'Give your template a name.';
export const CREATE_FAILED_MESSAGE = "Couldn't create template. Try again.";

const BASE_OPTIONS = TEMPLATES.map((info) => ({
  value: info.key,
  title: info.name,
  description: info.description,
}));

/** A new template from one of the built-in layouts, opened in the editor once made. */
export function NewTemplateScreen() {
  const navigate = useNavigate();
  const access = useScreenAccess();
  const [query] = useSearchParams();
  const [base, setBase] = useState<DocumentType>(() => baseFromQuery(query.get('base')));
  const [name, setName] = useState(() => customTemplateName(base));
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const creatingNow = useRef(false);

  const chooseBase = (value: string) => {
    if (!isDocumentType(value)) return;
    setBase(value);
    setName(customTemplateName(value));
    setError(null);
  };

  const create = async () => {
    if (creatingNow.current) return;
    const trimmed = savedName(name);
    if (trimmed === null) {
      setError(BLANK_NAME_MESSAGE);
      return;
    }
    creatingNow.current = true;
    setCreating(true);
    setError(null);
    try {
      const created = await usePrintTemplatesStore.getState().create({
        type: BACKEND_TYPE[base],
        name: trimmed,
        settings: defaultSettings(base),
      });
      void navigate(templateEditorPath(created._id), { replace: true });
    } catch (failure) {
      setError(apiErrorText(failure, CREATE_FAILED_MESSAGE));
    } finally {
      creatingNow.current = false;
      setCreating(false);
    }
  };

  const leave = () => void navigate(TEMPLATE_LIST_PATH);

  if (!access.canOpen) return <AccessDenied title="New print template" access={access} />;

  return (
    <ScreenPage width="form" compactHeader>
      <PageHeader
        back={<IconButton aria-label="Back to Templates" icon={<ArrowLeft />} onClick={leave} />}
        title="New print template"
        subtitle="Pick a starting point and give it a name. You can edit the source right after."
      />
      <Card
        footer={
          <div className="new-template__footer">
            <Button variant="ghost" onClick={leave}>
              Cancel
            </Button>
            <Button variant="primary" loading={creating} onClick={() => void create()}>
              {creating ? 'Creating…' : 'Create and edit'}
            </Button>
          </div>
        }
      >
        <form
          className="new-template__form"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void create();
          }}
        >
          <RadioCards
            label="Base template"
            options={BASE_OPTIONS}
            value={base}
            onChange={chooseBase}
          />
          <TextField
            label="Template name"
            value={name}
            maxLength={MAX_TEMPLATE_NAME_LENGTH}
            placeholder="e.g. Invoice with logo"
            // The name is what the seller came here to type.
            autoFocus
            error={error ?? undefined}
            hint="Your template will start as a copy of this built-in. You can rewrite it completely later — the built-in stays untouched."
            onChange={(event) => {
              setName(event.target.value);
              setError(null);
            }}
          />
        </form>
      </Card>
    </ScreenPage>
  );
}
