import { createRoot } from 'react-dom/client';
import { startRuntimeMode } from '../core/runtimeMode';
import '../ui/tokens.css';
import '../ui/base.css';
import { App } from './App';
import { Providers } from './Providers';

startRuntimeMode(document.documentElement);

const container = document.getElementById('root');
if (container === null) throw new Error('index.html has no #root element.');

createRoot(container).render(
  <Providers>
    <App />
  </Providers>,
);
