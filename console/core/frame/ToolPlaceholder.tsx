import { useParams } from 'react-router';
import { NotFoundScreen } from './NotFoundScreen';
import { PlaceholderScreen } from './PlaceholderScreen';
import { findTool } from './tools';

/** A catalogue tool that has no screen yet; an unknown slug is not found. */
export function ToolPlaceholder() {
  const { slug = '' } = useParams();
  const tool = findTool(slug);
  return tool === undefined ? <NotFoundScreen embedded /> : <PlaceholderScreen name={tool.name} />;
}
