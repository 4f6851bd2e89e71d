import { ArrowLeft, RotateCcw, Save, Trash2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { themeAPI } from '../../core/api/facades/storeAPI';
import { AccessNotice } from '../../core/frame/AccessNotice';
import { useScreenAccess } from '../../core/frame/useScreenAccess';
import { useUnsavedChanges } from '../../core/frame/useUnsavedChanges';
import { useSeller } from '../../core/session/authStore';
import {
  Button,
  Card,
  Checkbox,
  ConfirmDialog,
  EmptyState,
  IconButton,
  PageHeader,
  ScreenPage,
  Spinner,
  TextField,
  toast,
} from '../../ui';
import { TEMPLATE_LIST_PATH } from '../orderPrinter/paths';
import type { DocumentSeller } from '../templates/documentData';
import { documentTypeInfo } from '../templates/documentTypes';
import { usePrintTemplatesStore } from '../templates/printTemplatesStore';
import { LivePreview } from './LivePreview';
import { SettingsPanel } from './SettingsPanel';
import { useTemplateEditorStore } from './templateEditorStore';
import { MAX_TEMPLATE_NAME_LENGTH } from './templateNames';
import { NO_LIVE_THEME_MESSAGE, liveTheme, themeStyle, withThemeStyle } from './themeImport';
import './TemplateEditorScreen.css';

type Question = 'reset' | 'delete' | null;

/** Asks before the page is left or reloaded while edits are unsaved. */
function useLeavePageWarning(active: boolean) {
  useEffect(() => {
    if (!active) return;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // The shell's engine (Chromium 102) asks only when a return value is set.
      // eslint-disable-next-line @typescript-eslint/no-deprecated -- needed before Chromium 119
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', warn);
    return () => {
      window.removeEventListener('beforeunload', warn);
    };
  }, [active]);
}

/** The seller's live storefront theme, null when there is none, undefined while asked. */
function useLiveTheme(): Record<string, unknown> | null | undefined {
  const [theme, setTheme] = useState<Record<string, unknown> | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    themeAPI.list().then(
      (reply) => {
        if (live) setTheme(liveTheme(reply.data));
      },
      (error: unknown) => {
        console.warn('[printing] Editor: could not read the storefront themes', error);
        if (live) setTheme(null);
      },
    );
    return () => {
      live = false;
    };
  }, []);
  return theme;
}

/** One print template: its name, default mark and every setting, with a live preview. */
export function TemplateEditorScreen() {
  const { id = '' } = useParams();
  const navigate = useNavigate();
  const seller = useSeller() as DocumentSeller | null;
  const status = useTemplateEditorStore((state) => state.status);
  const type = useTemplateEditorStore((state) => state.type);
  const name = useTemplateEditorStore((state) => state.name);
  const settings = useTemplateEditorStore((state) => state.settings);
  const isDefault = useTemplateEditorStore((state) => state.isDefault);
  const changed = useTemplateEditorStore((state) => state.changed);
  const saving = useTemplateEditorStore((state) => state.saving);
  const saveError = useTemplateEditorStore((state) => state.saveError);
  const savedName = useTemplateEditorStore((state) => state.saved?.name ?? '');
  const { setName, setDefault, edit, resetToDefaults, discard, save } =
    useTemplateEditorStore.getState();
  const theme = useLiveTheme();
  const [question, setQuestion] = useState<Question>(null);
  // Without the write permission the template opens read-only: its controls are shut and
  // the actions the backend would refuse are not offered.
  const access = useScreenAccess();
  const readOnly = !access.canWrite;

  useEffect(() => {
    void useTemplateEditorStore.getState().load(id);
  }, [id]);

  useUnsavedChanges(changed, {
    onSave: async () => {
      await save();
    },
    onDiscard: discard,
  });
  useLeavePageWarning(changed);

  const back = (
    <IconButton
      aria-label="Back to Templates"
      icon={<ArrowLeft />}
      onClick={() => void navigate(TEMPLATE_LIST_PATH)}
    />
  );

  if (status !== 'ready' || type === null || settings === null) {
    return (
      <ScreenPage width="full" compactHeader>
        <PageHeader back={back} title="Edit template" subtitle="Customize your print template" />
        <AccessNotice access={access} />
        <Card>
          {status === 'missing' ? (
            <EmptyState
              size="compact"
              title="Template not found"
              text="It may have been deleted. Pick another from your templates."
              action={
                <Button onClick={() => void navigate(TEMPLATE_LIST_PATH)}>Back to Templates</Button>
              }
            />
          ) : (
            <div className="template-editor__loading">
              <Spinner size="sm" label="Loading template…" />
              <span>Loading template…</span>
            </div>
          )}
        </Card>
      </ScreenPage>
    );
  }

  const typeName = documentTypeInfo(type).name;

  const importTheme = () => {
    if (theme === null || theme === undefined) {
      toast({ title: NO_LIVE_THEME_MESSAGE, tone: 'danger' });
      return;
    }
    const style = themeStyle(theme);
    edit((current) => withThemeStyle(current, style));
  };

  const remove = async () => {
    try {
      await usePrintTemplatesStore.getState().remove(id);
      // Nothing is left to save once the template is gone.
      discard();
      void navigate(TEMPLATE_LIST_PATH, { replace: true });
    } catch (error) {
      console.warn('[printing] Delete failed', error);
    }
  };

  return (
    <ScreenPage width="full" compactHeader>
      <PageHeader
        back={back}
        title={readOnly ? 'View template' : 'Edit template'}
        subtitle="Customize your print template"
      />
      <AccessNotice access={access} />
      <div className="template-editor__toolbar" role="toolbar" aria-label="Template">
        <TextField
          className="template-editor__name"
          label="Template name"
          value={name}
          disabled={readOnly}
          maxLength={MAX_TEMPLATE_NAME_LENGTH}
          onChange={(event) => {
            setName(event.target.value);
          }}
        />
        <Checkbox
          className="template-editor__default"
          label={`Default for ${typeName.toLowerCase()}`}
          checked={isDefault}
          onCheckedChange={setDefault}
          disabled={readOnly}
        />
        {!readOnly && (
          <div className="template-editor__actions">
            <Button
              icon={<RotateCcw />}
              onClick={() => {
                setQuestion('reset');
              }}
            >
              Reset to defaults
            </Button>
            <Button
              variant="danger"
              icon={<Trash2 />}
              onClick={() => {
                setQuestion('delete');
              }}
            >
              Delete
            </Button>
            <Button
              variant="primary"
              icon={<Save />}
              disabled={!changed || saving}
              onClick={() => void save()}
            >
              {saving ? 'Saving…' : changed ? 'Save' : 'Saved'}
            </Button>
          </div>
        )}
        {saveError !== null && (
          <p className="template-editor__error" role="alert">
            {saveError}
          </p>
        )}
      </div>
      <div className="template-editor__body">
        <div className="template-editor__settings">
          <SettingsPanel
            type={type}
            settings={settings}
            edit={edit}
            hasLiveTheme={theme === undefined ? null : theme !== null}
            onImportTheme={importTheme}
            readOnly={readOnly}
          />
        </div>
        <LivePreview type={type} settings={settings} seller={seller} />
      </div>

      <ConfirmDialog
        open={question === 'reset'}
        onOpenChange={(open) => {
          if (!open) setQuestion(null);
        }}
        title="Reset to defaults"
        message="Reset all settings to the built-in defaults? Your unsaved changes will be lost."
        confirmLabel="Reset"
        tone="danger"
        onConfirm={resetToDefaults}
      />
      <ConfirmDialog
        open={question === 'delete'}
        onOpenChange={(open) => {
          if (!open) setQuestion(null);
        }}
        title="Delete template"
        message={`Delete "${savedName}"? This can't be undone.`}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={remove}
      />
    </ScreenPage>
  );
}
