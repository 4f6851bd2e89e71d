import { Editor } from '@tiptap/core';
import { Bold, Heading2, Heading3, Italic, Link, List, ListOrdered } from 'lucide-react';
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
} from 'react';
import { Button } from '../actions/Button';
import { Checkbox } from '../choices/Checkbox';
import { TextField } from '../fields/TextField';
import { cx } from '../internal/cx';
import { readLinkAddress } from './linkAddress';
import { HEADING_LEVELS } from './richTextExtensions';
import { richTextExtensions } from './richTextExtensions';
import { cleanPastedHtml, sanitizeRichText } from './sanitizeRichText';

export interface RichTextEditorProps {
  editorId: string;
  labelId: string;
  describedBy: string | undefined;
  value: string;
  onChange: (html: string) => void;
  placeholder: string;
  minHeight: number;
  disabled: boolean;
  invalid: boolean;
  required: boolean;
}

/** What leaves the editor: nothing when it holds no text, so an untouched field is empty. */
function editorHtml(editor: Editor): string {
  if (editor.state.doc.textContent.trim() === '') return '';
  return sanitizeRichText(editor.getHTML());
}

interface ToolbarButton {
  key: string;
  label: string;
  shortcut: string;
  icon: ReactNode;
  pressed: (editor: Editor) => boolean;
  run: (editor: Editor) => void;
}

const [HEADING, SUBHEADING] = HEADING_LEVELS;

const FORMAT_BUTTONS: ToolbarButton[] = [
  {
    key: 'bold',
    label: 'Bold',
    shortcut: 'Control+B',
    icon: <Bold />,
    pressed: (editor) => editor.isActive('bold'),
    run: (editor) => editor.chain().focus().toggleBold().run(),
  },
  {
    key: 'italic',
    label: 'Italic',
    shortcut: 'Control+I',
    icon: <Italic />,
    pressed: (editor) => editor.isActive('italic'),
    run: (editor) => editor.chain().focus().toggleItalic().run(),
  },
  {
    key: 'heading',
    label: 'Heading',
    shortcut: 'Control+Alt+2',
    icon: <Heading2 />,
    pressed: (editor) => editor.isActive('heading', { level: HEADING }),
    run: (editor) => editor.chain().focus().toggleHeading({ level: HEADING }).run(),
  },
  {
    key: 'subheading',
    label: 'Subheading',
    shortcut: 'Control+Alt+3',
    icon: <Heading3 />,
    pressed: (editor) => editor.isActive('heading', { level: SUBHEADING }),
    run: (editor) => editor.chain().focus().toggleHeading({ level: SUBHEADING }).run(),
  },
  {
    key: 'bullets',
    label: 'Bulleted list',
    shortcut: 'Control+Shift+8',
    icon: <List />,
    pressed: (editor) => editor.isActive('bulletList'),
    run: (editor) => editor.chain().focus().toggleBulletList().run(),
  },
  {
    key: 'numbers',
    label: 'Numbered list',
    shortcut: 'Control+Shift+7',
    icon: <ListOrdered />,
    pressed: (editor) => editor.isActive('orderedList'),
    run: (editor) => editor.chain().focus().toggleOrderedList().run(),
  },
];

interface LinkDraft {
  address: string;
  newWindow: boolean;
  /** Whether the caret was in a link when the panel opened: editing offers "Remove link". */
  editing: boolean;
  error: string | undefined;
}

/** The editor itself; loaded on demand by `RichTextField`, with the editor library. */
export function RichTextEditor({
  editorId,
  labelId,
  describedBy,
  value,
  onChange,
  placeholder,
  minHeight,
  disabled,
  invalid,
  required,
}: RichTextEditorProps) {
  const mountRef = useRef<HTMLDivElement>(null);
  const [editor, setEditor] = useState<Editor | null>(null);
  // The HTML last exchanged with the caller: a value prop equal to it is the field's own
  // echo, and must not reset the document (and the caret) under the seller's hands.
  const exchanged = useRef(value);
  const onChangeRef = useRef(onChange);
  const openLinkRef = useRef<() => void>(() => undefined);
  const [, setRevision] = useState(0);
  const [link, setLink] = useState<LinkDraft | null>(null);
  const [focusIndex, setFocusIndex] = useState(0);
  const buttonRefs = useRef<(HTMLButtonElement | null)[]>([]);

  useEffect(() => {
    onChangeRef.current = onChange;
  });

  // The editor lives for the component's lifetime; later props reach it through the
  // effects below.
  useEffect(() => {
    const mount = mountRef.current;
    if (mount === null) return;
    const instance = new Editor({
      element: mount,
      extensions: richTextExtensions({
        placeholder,
        onLinkShortcut: () => {
          openLinkRef.current();
        },
      }),
      content: sanitizeRichText(exchanged.current),
      // The editor's few base rules are in RichTextField.css, with the console's tokens.
      injectCSS: false,
      editable: !disabled,
      onUpdate: ({ editor: changed }) => {
        const html = editorHtml(changed);
        if (html === exchanged.current) return;
        exchanged.current = html;
        onChangeRef.current(html);
      },
      onTransaction: () => {
        setRevision((revision) => revision + 1);
      },
    });
    setEditor(instance);
    return () => {
      instance.destroy();
      setEditor(null);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- created once, see above
  }, []);

  useEffect(() => {
    if (editor === null || value === exchanged.current) return;
    exchanged.current = value;
    editor.commands.setContent(sanitizeRichText(value), { emitUpdate: false });
  }, [editor, value]);

  useEffect(() => {
    editor?.setEditable(!disabled, false);
  }, [editor, disabled]);

  useEffect(() => {
    editor?.setOptions({
      editorProps: {
        attributes: {
          id: editorId,
          class: 'k-rich-text__content',
          role: 'textbox',
          'aria-multiline': 'true',
          'aria-labelledby': labelId,
          ...(describedBy === undefined ? {} : { 'aria-describedby': describedBy }),
          ...(invalid ? { 'aria-invalid': 'true' } : {}),
          ...(required ? { 'aria-required': 'true' } : {}),
          ...(disabled ? { 'aria-disabled': 'true' } : {}),
          ...(placeholder === '' ? {} : { 'aria-placeholder': placeholder }),
        },
        transformPastedHTML: cleanPastedHtml,
      },
    });
  }, [editor, editorId, labelId, describedBy, invalid, required, disabled, placeholder]);

  const openLink = () => {
    if (editor === null || disabled) return;
    const attributes = editor.getAttributes('link') as { href?: string; target?: string | null };
    setLink({
      address: attributes.href ?? '',
      newWindow: attributes.target === '_blank',
      editing: editor.isActive('link'),
      error: undefined,
    });
  };
  useEffect(() => {
    openLinkRef.current = openLink;
  });

  const closeLink = () => {
    setLink(null);
    editor?.commands.focus();
  };

  const applyLink = () => {
    if (editor === null || link === null) return;
    const read = readLinkAddress(link.address);
    if (!read.ok) {
      setLink({ ...link, error: read.message });
      return;
    }
    const attributes = { href: read.href, target: link.newWindow ? '_blank' : null };
    const chain = editor.chain().focus();
    if (editor.isActive('link')) {
      chain.extendMarkRange('link').setLink(attributes).run();
    } else if (editor.state.selection.empty) {
      // Nothing selected: the address itself becomes the link's text.
      chain
        .insertContent({
          type: 'text',
          text: link.address.trim(),
          marks: [{ type: 'link', attrs: attributes }],
        })
        .run();
    } else {
      chain.setLink(attributes).run();
    }
    setLink(null);
  };

  const removeLink = () => {
    editor?.chain().focus().extendMarkRange('link').unsetLink().run();
    setLink(null);
  };

  // One tab stop for the toolbar; arrows move along it (the usual toolbar pattern).
  const buttonCount = FORMAT_BUTTONS.length + 1;
  const onToolbarKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const moves: Record<string, number> = {
      ArrowRight: (focusIndex + 1) % buttonCount,
      ArrowLeft: (focusIndex - 1 + buttonCount) % buttonCount,
      Home: 0,
      End: buttonCount - 1,
    };
    const next = moves[event.key];
    if (next === undefined) return;
    event.preventDefault();
    setFocusIndex(next);
    buttonRefs.current[next]?.focus();
  };

  const toolButton = (
    index: number,
    label: string,
    shortcut: string,
    icon: ReactNode,
    pressed: boolean,
    onPress: () => void,
    extra: { 'aria-haspopup'?: 'dialog'; 'aria-expanded'?: boolean } = {},
  ) => (
    <button
      key={label}
      ref={(element) => {
        buttonRefs.current[index] = element;
      }}
      type="button"
      className={cx('k-rich-text__tool', pressed && 'k-rich-text__tool--pressed')}
      aria-label={label}
      aria-pressed={pressed}
      aria-keyshortcuts={shortcut}
      title={`${label} (${shortcut.replace('Control', 'Ctrl')})`}
      tabIndex={index === focusIndex ? 0 : -1}
      disabled={disabled || editor === null}
      // Keeps the selection in the text while the mouse is down on the button.
      onMouseDown={(event) => {
        event.preventDefault();
      }}
      onFocus={() => {
        setFocusIndex(index);
      }}
      onClick={onPress}
      {...extra}
    >
      <span className="k-rich-text__tool-icon" aria-hidden="true">
        {icon}
      </span>
    </button>
  );

  const style = { '--k-rich-text-min-height': `${minHeight}px` } as CSSProperties;
  return (
    <div
      className={cx(
        'k-rich-text',
        invalid && 'k-rich-text--invalid',
        disabled && 'k-rich-text--disabled',
      )}
      style={style}
    >
      <div
        className="k-rich-text__toolbar"
        role="toolbar"
        aria-label="Formatting"
        aria-controls={editorId}
        onKeyDown={onToolbarKeyDown}
      >
        {FORMAT_BUTTONS.map((button, index) =>
          toolButton(
            index,
            button.label,
            button.shortcut,
            button.icon,
            editor !== null && button.pressed(editor),
            () => {
              if (editor !== null) button.run(editor);
            },
          ),
        )}
        {toolButton(
          FORMAT_BUTTONS.length,
          'Link',
          'Control+K',
          <Link />,
          editor?.isActive('link') === true,
          () => {
            if (link === null) openLink();
            else closeLink();
          },
          { 'aria-haspopup': 'dialog', 'aria-expanded': link !== null },
        )}
      </div>
      {link !== null && !disabled && (
        <div
          className="k-rich-text__link"
          role="group"
          aria-label="Link"
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              closeLink();
            } else if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
              event.preventDefault();
              applyLink();
            }
          }}
        >
          <TextField
            label="Link address"
            className="k-rich-text__link-address"
            value={link.address}
            placeholder="https://"
            autoFocus
            error={link.error}
            onChange={(event) => {
              setLink({ ...link, address: event.target.value, error: undefined });
            }}
          />
          <Checkbox
            label="Open in a new window"
            checked={link.newWindow}
            onCheckedChange={(checked) => {
              setLink({ ...link, newWindow: checked });
            }}
          />
          <div className="k-rich-text__link-actions">
            <Button size="sm" variant="primary" onClick={applyLink}>
              Apply
            </Button>
            {link.editing && (
              <Button size="sm" variant="ghost" onClick={removeLink}>
                Remove link
              </Button>
            )}
            <Button size="sm" variant="ghost" onClick={closeLink}>
              Cancel
            </Button>
          </div>
        </div>
      )}
      <div ref={mountRef} className="k-rich-text__mount" />
    </div>
  );
}
