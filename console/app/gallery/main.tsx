import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Toaster } from '../../ui';
import { GalleryPage } from './GalleryPage';

const container = document.getElementById('root');
if (container === null) throw new Error('gallery.html has no #root element.');

createRoot(container).render(
  <StrictMode>
    <GalleryPage />
    <Toaster />
  </StrictMode>,
);
