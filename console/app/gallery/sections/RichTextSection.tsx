import { useState } from 'react';
import { Button, TextField } from '../../../ui';
import { RichTextField, sanitizeRichText } from '../../../ui/richText';
import { GallerySection, Specimen, ValueReadout } from '../GallerySection';

const DESCRIPTION =
  '<p>Loose <strong>Kericho</strong> black tea, packed in <em>500 g</em> foil bags.</p>' +
  '<ul><li><p>Strong and bright</p></li><li><p>Keeps for a year sealed</p></li></ul>';

const RETURNS_POLICY =
  '<h2>1. When You May Return a Product</h2><p>Write to ' +
  '<a href="mailto:care@shop.co.ke">care@shop.co.ke</a> within 7 days.</p>';

export function RichTextSection() {
  const [description, setDescription] = useState(DESCRIPTION);
  const [content, setContent] = useState('');
  const [policy, setPolicy] = useState(RETURNS_POLICY);
  const [dirty, setDirty] = useState('');

  return (
    <GallerySection
      id="rich-text"
      title="Rich text"
      description="Descriptions, pages and policies: bold, italic, headings, lists and links, with a toolbar and the usual shortcuts. Whatever comes in, is pasted or goes out keeps only that markup."
    >
      <Specimen label="Product description" layout="stack">
        <div className="gallery-panel--narrow">
          <RichTextField
            label="Description"
            value={description}
            onChange={setDescription}
            hint="Shown on the product page of your store."
          />
          <ValueReadout label="Emits" value={description} testId="description-html" />
          <Button
            size="sm"
            variant="ghost"
            onClick={() => {
              setDescription(DESCRIPTION);
            }}
          >
            Restore the description
          </Button>
        </div>
      </Specimen>
      <Specimen label="Empty, with a placeholder and a taller area" layout="stack">
        <div className="gallery-panel--narrow">
          <RichTextField
            label="Content"
            value={content}
            onChange={setContent}
            placeholder="Write your page content..."
            minHeight={200}
          />
          <ValueReadout label="Emits" value={JSON.stringify(content)} testId="content-html" />
        </div>
      </Specimen>
      <Specimen label="Invalid and disabled" layout="grid">
        <RichTextField
          label="Return policy"
          value={policy}
          onChange={setPolicy}
          error="Say how buyers start a return."
          required
        />
        <RichTextField
          label="Terms of service"
          value={RETURNS_POLICY}
          onChange={() => undefined}
          disabled
          hint="Only the owner can change the terms."
        />
      </Specimen>
      <Specimen label="The sanitiser alone" layout="stack">
        <div className="gallery-panel--narrow">
          <TextField
            label="HTML to clean"
            value={dirty}
            onChange={(event) => {
              setDirty(event.target.value);
            }}
          />
          <ValueReadout label="Kept" value={sanitizeRichText(dirty)} testId="sanitized-html" />
        </div>
      </Specimen>
    </GallerySection>
  );
}
