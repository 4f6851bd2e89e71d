import { cx } from '../../ui';
import './DocumentFrame.css';

export interface DocumentFrameProps {
  /** A complete HTML document (from `wrapDocument` with fit to frame on). */
  html: string;
  title: string;
  className?: string;
}

/**
 * A printed document shown on screen. The frame runs the document's fit-to-frame script
 * but, without same-origin rights, can reach nothing of the console around it.
 */
export function DocumentFrame({ html, title, className }: DocumentFrameProps) {
  return (
    <iframe
      className={cx('document-frame', className)}
      title={title}
      srcDoc={html}
      sandbox="allow-scripts"
    />
  );
}
