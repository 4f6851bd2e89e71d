import { StartupScreen } from './StartupScreen';

export function App() {
  return <StartupScreen />;
}
