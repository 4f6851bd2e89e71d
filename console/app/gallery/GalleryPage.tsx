import wordmarkUrl from '../assets/kovrin-wordmark.svg';
import { ButtonsSection } from './sections/ButtonsSection';
import { ChoicesSection } from './sections/ChoicesSection';
import { CodeSection } from './sections/CodeSection';
import { DataSection } from './sections/DataSection';
import { DisplaySection } from './sections/DisplaySection';
import { FeedbackSection } from './sections/FeedbackSection';
import { FieldsSection } from './sections/FieldsSection';
import { FoundationsSection } from './sections/FoundationsSection';
import { OverlaysSection } from './sections/OverlaysSection';
import { RichTextSection } from './sections/RichTextSection';
import './Gallery.css';

const SECTIONS = [
  { id: 'foundations', title: 'Foundations' },
  { id: 'buttons', title: 'Buttons' },
  { id: 'fields', title: 'Fields' },
  { id: 'rich-text', title: 'Rich text' },
  { id: 'choices', title: 'Choices' },
  { id: 'display', title: 'Display' },
  { id: 'data', title: 'Tables and lists' },
  { id: 'overlays', title: 'Overlays' },
  { id: 'feedback', title: 'Feedback' },
  { id: 'code', title: 'Code input' },
] as const;

/** Every component of the design system in its states, for review and for browser tests. */
export function GalleryPage() {
  return (
    <div className="gallery">
      <header className="gallery__top">
        <img className="gallery__wordmark" src={wordmarkUrl} alt="Kovrin" />
        <span className="gallery__product">Design system</span>
      </header>
      <div className="gallery__frame">
        <nav className="gallery__nav" aria-label="Sections">
          <ul className="gallery__nav-list">
            {SECTIONS.map((section) => (
              <li key={section.id}>
                <a className="gallery__nav-link" href={`#${section.id}`}>
                  {section.title}
                </a>
              </li>
            ))}
          </ul>
        </nav>
        <main className="gallery__main">
          <FoundationsSection />
          <ButtonsSection />
          <FieldsSection />
          <RichTextSection />
          <ChoicesSection />
          <DisplaySection />
          <DataSection />
          <OverlaysSection />
          <FeedbackSection />
          <CodeSection />
        </main>
      </div>
    </div>
  );
}
