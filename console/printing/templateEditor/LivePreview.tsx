import { useEffect, useState } from 'react';
import { cancelTimer, startTimer } from '../../core/platform/clock';
import { Card, Spinner } from '../../ui';
import { DocumentFrame } from '../orderPrinter/DocumentFrame';
import { buildPreview } from '../orderPrinter/printJob';
import type { DocumentSeller } from '../templates/documentData';
import { documentTypeInfo, type DocumentType } from '../templates/documentTypes';
import type { TemplateSettings } from '../templates/settings';
import { loadSampleOrder, sampleCaption, type SampleOrder } from './sampleOrder';

/** The preview waits this long after the last change before it renders again. */
export const PREVIEW_DELAY_MS = 200;

export interface LivePreviewProps {
  type: DocumentType;
  settings: TemplateSettings;
  seller: DocumentSeller | null;
}

/** The template as it prints, against the seller's latest order or preset data. */
export function LivePreview({ type, settings, seller }: LivePreviewProps) {
  const [sample, setSample] = useState<SampleOrder | null>(null);
  const [html, setHtml] = useState('');

  useEffect(() => {
    let live = true;
    void loadSampleOrder().then((loaded) => {
      if (live) setSample(loaded);
    });
    return () => {
      live = false;
    };
  }, []);

  // Each change restarts the wait, so a burst of edits renders once.
  useEffect(() => {
    if (sample === null) return;
    const timer = startTimer(PREVIEW_DELAY_MS, () => {
      const { order } = sample;
      const orders = type === 'deliveryManifest' ? [order, order, order] : [order];
      setHtml(buildPreview(type, orders, seller, settings));
    });
    return () => {
      cancelTimer(timer);
    };
  }, [sample, type, settings, seller]);

  return (
    <Card
      className="template-editor__preview"
      title="Live preview"
      subtitle={sample === null ? undefined : sampleCaption(sample)}
    >
      <div className="template-editor__sheet" data-testid="live-preview">
        {sample === null || html === '' ? (
          <div className="template-editor__sample-loading">
            <Spinner size="sm" label="Loading a sample order to preview against…" />
            <span>Loading a sample order to preview against…</span>
          </div>
        ) : (
          <DocumentFrame html={html} title={`${documentTypeInfo(type).name} live preview`} />
        )}
      </div>
    </Card>
  );
}
