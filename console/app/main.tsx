import { createRoot } from 'react-dom/client';
import { startRuntimeMode } from '../core/runtimeMode';
import { initialize } from '../core/session/authStore';
import '../ui/tokens.css';
import '../ui/base.css';
import { App } from './App';
import { Providers } from './Providers';

startRuntimeMode(document.documentElement);
// Restored once per start; the root route shows the start-up screen until it is done.
void initialize();

const container = document.getElementById('root');
if (container === null) throw new Error('index.html has no #root element.');

createRoot(container).render(
  <Providers>
    <App />
  </Providers>,
);
