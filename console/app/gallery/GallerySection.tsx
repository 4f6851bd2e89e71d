import type { ReactNode } from 'react';

/** One family of components on the gallery page. */
export function GallerySection({
  id,
  title,
  description,
  children,
}: {
  id: string;
  title: string;
  description: string;
  children: ReactNode;
}) {
  return (
    <section id={id} className="gallery-section" aria-labelledby={`${id}-title`}>
      <header className="gallery-section__header">
        <h2 id={`${id}-title`} className="gallery-section__title">
          {title}
        </h2>
        <p className="gallery-section__description">{description}</p>
      </header>
      <div className="gallery-section__body">{children}</div>
    </section>
  );
}

/** A labelled row of examples inside a section. */
export function Specimen({
  label,
  children,
  layout = 'row',
}: {
  label: string;
  children: ReactNode;
  /** `row` wraps examples side by side; `grid` puts fields in columns; `stack` one under another. */
  layout?: 'row' | 'grid' | 'stack';
}) {
  return (
    <div className="gallery-specimen">
      <h3 className="gallery-specimen__label">{label}</h3>
      <div className={`gallery-specimen__content gallery-specimen__content--${layout}`}>
        {children}
      </div>
    </div>
  );
}

/** Shows what a controlled example currently holds, for reviewers and for the browser tests. */
export function ValueReadout({
  label,
  value,
  testId,
}: {
  label: string;
  value: string;
  testId: string;
}) {
  return (
    <p className="gallery-readout">
      <span className="gallery-readout__label">{label}</span>{' '}
      <output className="gallery-readout__value" data-testid={testId}>
        {value}
      </output>
    </p>
  );
}
