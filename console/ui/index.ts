// The design system: tokens and base styles first, so component styles can rely on them.
import './tokens.css';
import './base.css';

export { cx } from './internal/cx';

// Actions
export { Button, type ButtonProps, type ButtonSize, type ButtonVariant } from './actions/Button';
export {
  IconButton,
  type IconButtonProps,
  type IconButtonSize,
  type IconButtonVariant,
} from './actions/IconButton';
export {
  Menu,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  type MenuItemProps,
  type MenuProps,
} from './actions/Menu';

// Fields
export { type FieldProps, type FieldSize } from './fields/Field';
export { TextField, type TextFieldProps } from './fields/TextField';
export { NumberField, type NumberFieldProps } from './fields/NumberField';
export { MoneyField, type MoneyFieldProps } from './fields/MoneyField';
export { PhoneField, type PhoneFieldProps } from './fields/PhoneField';
export { SearchField, type SearchFieldProps } from './fields/SearchField';
export { Select, type SelectOption, type SelectProps } from './fields/Select';
export { CodeInput, type CodeInputProps } from './fields/CodeInput';
export {
  CODE_LENGTH,
  emptyCode,
  enterCode,
  eraseCode,
  isCodeComplete,
  type CodeState,
} from './fields/codeEntry';

// Choices
export { Switch, type SwitchProps } from './choices/Switch';
export { Checkbox, type CheckboxProps } from './choices/Checkbox';
export { RadioCards, type RadioCardOption, type RadioCardsProps } from './choices/RadioCards';
export {
  Chip,
  type ChipProps,
  type RemovableChipProps,
  type ToggleChipProps,
} from './choices/Chip';

// Display
export { Badge, type BadgeProps, type Tone } from './display/Badge';
export { Card, type CardProps } from './display/Card';
export { EmptyState, type EmptyStateProps } from './display/EmptyState';
export { PageHeader, type PageHeaderProps } from './display/PageHeader';
export {
  Skeleton,
  SkeletonText,
  type SkeletonProps,
  type SkeletonShape,
  type SkeletonWidth,
} from './display/Skeleton';
export { Spinner, type SpinnerProps, type SpinnerSize } from './display/Spinner';
export { Tabs, type TabItem, type TabsProps } from './display/Tabs';
export { Tooltip, type TooltipProps } from './display/Tooltip';

// Layout
export { ScreenPage, type ScreenPageProps, type ScreenPageWidth } from './layout/ScreenPage';

// Data
export {
  DataTable,
  ROW_HEIGHTS,
  type DataTableColumn,
  type DataTableProps,
  type RowDensity,
} from './data/DataTable';
export { List, type ListProps } from './data/List';

// Overlays
export { Dialog, DialogClose, type DialogProps, type DialogSize } from './overlays/Dialog';
export { ConfirmDialog, type ConfirmDialogProps } from './overlays/ConfirmDialog';
export { Drawer, type DrawerProps, type DrawerSide } from './overlays/Drawer';
export { SearchDialog, type SearchDialogProps } from './overlays/SearchDialog';

// Feedback
export {
  MAX_OPEN_TOASTS,
  clearToasts,
  dismissToast,
  toast,
  useToasts,
  type ToastEntry,
  type ToastInput,
  type ToastTone,
} from './feedback/toastStore';
export { Toaster } from './feedback/Toaster';
export { UnsavedChangesBar, type UnsavedChangesBarProps } from './feedback/UnsavedChangesBar';

// Formatting
export {
  MAX_CENTS,
  formatAmount,
  formatMoney,
  fromCents,
  parseMoney,
  toCents,
  type CurrencyPrefix,
  type MoneyParseResult,
  type MoneyUnit,
} from './format/money';
export { normalizeKenyanPhone, parseKenyanPhone, type PhoneParseResult } from './format/phone';
