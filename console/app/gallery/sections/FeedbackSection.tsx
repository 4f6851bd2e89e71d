import { useState } from 'react';
import { Button, UnsavedChangesBar, toast, type ToastTone } from '../../../ui';
import { GallerySection, Specimen } from '../GallerySection';

const SAMPLES: { label: string; tone: ToastTone; title: string; description?: string }[] = [
  { label: 'Neutral', tone: 'neutral', title: 'Copied to clipboard' },
  {
    label: 'Success',
    tone: 'success',
    title: 'Payment received',
    description: 'KES 1,250.00 from 0712 345 678',
  },
  {
    label: 'Info',
    tone: 'info',
    title: 'Working offline',
    description: 'Sales will sync when you are back online.',
  },
  { label: 'Warning', tone: 'warning', title: 'Printer paper low' },
  {
    label: 'Danger',
    tone: 'danger',
    title: 'Could not reach the printer',
    description: 'Check the cable and try again.',
  },
];

export function FeedbackSection() {
  const [saving, setSaving] = useState(false);
  const save = () => {
    setSaving(true);
    window.setTimeout(() => {
      setSaving(false);
      toast({ title: 'Changes saved', tone: 'success' });
    }, 1500);
  };

  return (
    <GallerySection
      id="feedback"
      title="Feedback"
      description="Toasts confirm what just happened and leave by themselves; failures stay longer and are announced at once. The unsaved-changes bar stands in for the search field while a screen has edits."
    >
      <Specimen label="Toasts">
        {SAMPLES.map((sample) => (
          <Button
            key={sample.tone}
            onClick={() => {
              toast(sample);
            }}
          >
            {sample.label}
          </Button>
        ))}
        <Button
          onClick={() => {
            toast({
              title: 'Order archived',
              action: {
                label: 'Undo',
                onAction: () => {
                  toast('Order restored');
                },
              },
            });
          }}
        >
          With an action
        </Button>
      </Specimen>
      <Specimen label="Unsaved changes bar" layout="stack">
        <UnsavedChangesBar
          onDiscard={() => toast('Changes discarded')}
          onSave={save}
          saving={saving}
        />
        <UnsavedChangesBar onDiscard={() => undefined} onSave={() => undefined} saving />
        <div className="gallery-panel--narrow">
          <UnsavedChangesBar compact onDiscard={() => undefined} onSave={() => undefined} />
        </div>
      </Specimen>
    </GallerySection>
  );
}
