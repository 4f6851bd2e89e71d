import { Extension, type Extensions } from '@tiptap/core';
import Bold from '@tiptap/extension-bold';
import Document from '@tiptap/extension-document';
import HardBreak from '@tiptap/extension-hard-break';
import Heading from '@tiptap/extension-heading';
import Italic from '@tiptap/extension-italic';
import Link from '@tiptap/extension-link';
import { BulletList, ListItem, ListKeymap, OrderedList } from '@tiptap/extension-list';
import Paragraph from '@tiptap/extension-paragraph';
import Text from '@tiptap/extension-text';
import { Placeholder, UndoRedo } from '@tiptap/extensions';
import { isAllowedLinkAddress } from './linkAddress';

/** The heading levels the field offers: the page or product title is the level-one heading. */
export const HEADING_LEVELS = [2, 3] as const;

/**
 * Exactly the nodes and marks the sanitiser allows; the editor's schema drops anything
 * else a paste brings, so the two lists must change together.
 */
export function richTextExtensions({
  placeholder,
  onLinkShortcut,
}: {
  placeholder: string;
  onLinkShortcut: () => void;
}): Extensions {
  return [
    Document,
    Paragraph,
    Text,
    HardBreak,
    Bold,
    Italic,
    Heading.configure({ levels: [...HEADING_LEVELS] }),
    BulletList,
    OrderedList,
    ListItem,
    ListKeymap,
    Link.configure({
      // A click inside the editor places the caret; following the link would leave the
      // console.
      openOnClick: false,
      autolink: true,
      linkOnPaste: true,
      defaultProtocol: 'https',
      // Whether a link opens a new window is the seller's choice, kept from the HTML; the
      // sanitiser adds rel="noopener noreferrer" wherever it does.
      HTMLAttributes: { target: null, rel: null, class: null },
      isAllowedUri: (url) => isAllowedLinkAddress(url),
    }),
    Placeholder.configure({ placeholder }),
    UndoRedo,
    Extension.create({
      name: 'linkShortcut',
      addKeyboardShortcuts() {
        return {
          'Mod-k': () => {
            onLinkShortcut();
            return true;
          },
        };
      },
    }),
  ];
}
