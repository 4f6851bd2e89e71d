import { Palette } from 'lucide-react';
import { Button } from '../../ui';
import type { DocumentType } from '../templates/documentTypes';
import type { TemplateSettings } from '../templates/settings';
import { BlocksEditor } from './BlocksEditor';
import type { ControlValue } from './controlDef';
import { ControlField, SettingsGroup } from './SettingsControls';
import { withBlockAdded, withBlockChanged, withBlockRemoved, withField } from './settingsEdits';
import { SETTINGS_GROUPS, resolvedControl, settingValue, type SettingDef } from './settingsLayout';

export interface SettingsPanelProps {
  type: DocumentType;
  settings: TemplateSettings;
  edit: (change: (settings: TemplateSettings) => TemplateSettings) => void;
  /** Whether the seller has a live storefront theme to import from; null while unknown. */
  hasLiveTheme: boolean | null;
  onImportTheme: () => void;
  /** Shows every setting with its controls shut, for a member who may not change templates. */
  readOnly?: boolean;
}

/** Every setting of a template, in groups; each control writes the field it is named for. */
export function SettingsPanel({
  type,
  settings,
  edit,
  hasLiveTheme,
  onImportTheme,
  readOnly = false,
}: SettingsPanelProps) {
  const write = (def: SettingDef) => (value: ControlValue) => {
    edit((current) =>
      // settingsLayout's builders only pair a field with a control of the field's type.
      withField(current, def.section, def.field as never, value as never),
    );
  };

  const extras = {
    themeImport: (
      <div className="settings-panel__import">
        <Button
          size="sm"
          icon={<Palette />}
          disabled={hasLiveTheme === null}
          onClick={onImportTheme}
        >
          Import from storefront theme
        </Button>
        <p className="settings-panel__hint">
          {hasLiveTheme === false
            ? 'Publish a theme in Online store → Themes first.'
            : 'Pulls accent, text, muted colors and heading font from your live theme.'}
        </p>
      </div>
    ),
    blocks: (
      <BlocksEditor
        blocks={settings.blocks}
        onAdd={(kind) => {
          edit((current) => withBlockAdded(current, kind));
        }}
        onRemove={(id) => {
          edit((current) => withBlockRemoved(current, id));
        }}
        onChange={(id, fields) => {
          edit((current) => withBlockChanged(current, id, fields));
        }}
      />
    ),
  };

  return (
    <div className="settings-panel">
      {SETTINGS_GROUPS.filter((group) => group.appliesTo?.(type) ?? true).map((group) => (
        <SettingsGroup
          key={group.title}
          title={group.title}
          defaultOpen={group.defaultOpen}
          readOnly={readOnly}
        >
          {group.extra !== undefined && extras[group.extra]}
          {group.controls
            .filter((def) => def.shownWhen?.(settings) ?? true)
            .map((def) => (
              <ControlField
                key={`${def.section}.${def.field}`}
                control={resolvedControl(def, settings)}
                stored={settingValue(def, settings)}
                onChange={write(def)}
              />
            ))}
        </SettingsGroup>
      ))}
    </div>
  );
}
