import {
  ArrowLeft,
  ClipboardList,
  FileText,
  Package,
  Plus,
  Receipt,
  ScrollText,
  Truck,
  Route,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import {
  Badge,
  Button,
  Card,
  ConfirmDialog,
  IconButton,
  PageHeader,
  ScreenPage,
  Spinner,
} from '../../ui';
import { AccessNotice } from '../../core/frame/AccessNotice';
import { useScreenAccess } from '../../core/frame/useScreenAccess';
import { NEW_TEMPLATE_PATH, ORDER_PRINTER_PATH, templateEditorPath } from '../orderPrinter/paths';
import {
  BACKEND_TYPE,
  TEMPLATES,
  documentTypeInfo,
  type DocumentType,
} from '../templates/documentTypes';
import { usePrintTemplatesStore } from '../templates/printTemplatesStore';
import { defaultSettings } from '../templates/settings';
import type { PrintTemplate } from '../templates/templateRecord';
import { templateRow } from './templateNames';
import './TemplateListScreen.css';

const TYPE_ICONS: Record<DocumentType, LucideIcon> = {
  invoice: FileText,
  quotation: ScrollText,
  packingSlip: Package,
  pickList: ClipboardList,
  receipt: Receipt,
  deliveryNote: Truck,
  deliveryManifest: Route,
};

/** The document types with the template each prints with: customise or reset each. */
export function TemplateListScreen() {
  const navigate = useNavigate();
  // Every member may read the templates; making, changing and resetting them is refused
  // without the write permission, so those actions are not offered.
  const access = useScreenAccess();
  const templates = usePrintTemplatesStore((state) => state.templates);
  const isLoading = usePrintTemplatesStore((state) => state.isLoading);
  const hasFetched = usePrintTemplatesStore((state) => state.hasFetched);
  const [opening, setOpening] = useState<DocumentType | null>(null);
  const openingNow = useRef(false);
  const [resetting, setResetting] = useState<PrintTemplate | null>(null);

  useEffect(() => {
    void usePrintTemplatesStore.getState().fetch();
  }, []);

  const customize = async (type: DocumentType, template: PrintTemplate | null) => {
    if (openingNow.current) return;
    openingNow.current = true;
    setOpening(type);
    try {
      const target =
        template ??
        (await usePrintTemplatesStore.getState().create({
          type: BACKEND_TYPE[type],
          name: documentTypeInfo(type).name,
          settings: defaultSettings(type),
        }));
      void navigate(templateEditorPath(target._id));
    } catch (error) {
      console.warn('[printing] Failed to customize template', error);
    } finally {
      openingNow.current = false;
      setOpening(null);
    }
  };

  const reset = async (template: PrintTemplate) => {
    try {
      await usePrintTemplatesStore.getState().remove(template._id);
    } catch (error) {
      console.warn('[printing] Failed to delete template', error);
    }
  };

  return (
    <ScreenPage width="form" compactHeader>
      <PageHeader
        back={
          <IconButton
            aria-label="Back to Order printer"
            icon={<ArrowLeft />}
            onClick={() => void navigate(ORDER_PRINTER_PATH)}
          />
        }
        title="Print templates"
        subtitle="Customize how your invoices, quotations, packing slips and receipts look."
        actions={
          access.canWrite && (
            <Button icon={<Plus />} onClick={() => void navigate(NEW_TEMPLATE_PATH)}>
              New template
            </Button>
          )
        }
      />
      <AccessNotice access={access} />
      <Card padding="none">
        {isLoading && !hasFetched ? (
          <div className="k-screen-state">
            <Spinner size="sm" label="Loading templates…" />
            <span>Loading templates…</span>
          </div>
        ) : (
          <ul className="template-list__rows" aria-label="Document types">
            {TEMPLATES.map((info) => {
              const row = templateRow(templates, info.key);
              const Icon = TYPE_ICONS[info.key];
              return (
                <li key={info.key} className="template-list__row">
                  <span className="template-list__icon" aria-hidden="true">
                    <Icon />
                  </span>
                  <span className="template-list__text">
                    <span className="template-list__title">
                      <span className="template-list__name">{row.name}</span>
                      <Badge tone={row.template === null ? 'neutral' : 'brand'}>{row.badge}</Badge>
                    </span>
                    <span className="template-list__detail">{row.detail}</span>
                  </span>
                  <span className="template-list__actions">
                    {access.canWrite && row.template !== null && (
                      <Button
                        variant="ghost"
                        size="sm"
                        onClick={() => {
                          setResetting(row.template);
                        }}
                      >
                        Reset
                      </Button>
                    )}
                    {access.canWrite ? (
                      <Button
                        size="sm"
                        loading={opening === info.key}
                        aria-label={`Customize ${row.name}`}
                        onClick={() => void customize(info.key, row.template)}
                      >
                        {opening === info.key ? 'Opening…' : 'Customize'}
                      </Button>
                    ) : (
                      row.template !== null && (
                        <Button
                          size="sm"
                          aria-label={`View ${row.name}`}
                          onClick={() => void customize(info.key, row.template)}
                        >
                          View
                        </Button>
                      )
                    )}
                  </span>
                </li>
              );
            })}
          </ul>
        )}
      </Card>
      <ConfirmDialog
        open={resetting !== null}
        onOpenChange={(open) => {
          if (!open) setResetting(null);
        }}
        title="Reset template"
        message={`Reset ${resetting?.name ?? ''} to the built-in template? Your customizations will be lost.`}
        confirmLabel="Reset"
        tone="danger"
        onConfirm={() => (resetting === null ? undefined : reset(resetting))}
      />
    </ScreenPage>
  );
}
