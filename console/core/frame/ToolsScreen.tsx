import { Bookmark, BookmarkCheck, SearchX } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router';
import { Badge, Chip, cx, EmptyState, SearchField } from '../../ui';
import { usePinnedSlugs, usePinnedToolsStore } from './pinnedToolsStore';
import { TOOL_ICONS } from './toolIcons';
import {
  CATEGORY_LABELS,
  categoryCounts,
  filterTools,
  TOOLS,
  type CategoryFilter,
  type Tool,
} from './tools';
import './ToolsScreen.css';

/** The tools page: every tool by category, searchable, each one pinnable to the sidebar. */
export function ToolsScreen() {
  const [query, setQuery] = useState('');
  const [category, setCategory] = useState<CategoryFilter>('all');
  const pinned = usePinnedSlugs();
  const togglePin = usePinnedToolsStore((state) => state.togglePin);
  const shown = filterTools(TOOLS, query, category);

  return (
    <div className="tools-screen">
      <header className="tools-screen__header">
        <p className="tools-screen__eyebrow">TOOLS</p>
        <h1 className="tools-screen__title">Everything you need in one place</h1>
      </header>
      <div className="tools-screen__filters">
        <SearchField
          label="Search tools by name, function or keyword"
          value={query}
          onChange={setQuery}
          className="tools-screen__search"
        />
        <div className="tools-screen__chips" role="group" aria-label="Categories">
          <Chip
            selected={category === 'all'}
            count={TOOLS.length}
            onSelectedChange={() => {
              setCategory('all');
            }}
          >
            All
          </Chip>
          {categoryCounts(TOOLS).map((entry) => (
            <Chip
              key={entry.category}
              selected={category === entry.category}
              count={entry.count}
              onSelectedChange={() => {
                setCategory(entry.category);
              }}
            >
              {entry.label}
            </Chip>
          ))}
        </div>
      </div>
      {shown.length === 0 ? (
        <EmptyState
          icon={<SearchX />}
          title="No tools found"
          text="Try a different search or clear the filter."
        />
      ) : (
        <ul className="tools-screen__grid">
          {shown.map((tool) => (
            <ToolCard
              key={tool.slug}
              tool={tool}
              pinned={pinned.includes(tool.slug)}
              onTogglePin={() => {
                togglePin(tool.slug);
              }}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

function ToolCard({
  tool,
  pinned,
  onTogglePin,
}: {
  tool: Tool;
  pinned: boolean;
  onTogglePin: () => void;
}) {
  const Icon = TOOL_ICONS[tool.icon];
  const comingSoon = tool.status === 'coming_soon';
  return (
    <li className={cx('tool-card', comingSoon && 'tool-card--soon')}>
      <div className="tool-card__top">
        <span className="tool-card__icon" aria-hidden="true">
          <Icon />
        </span>
        <button
          type="button"
          className={cx('tool-card__pin', pinned && 'tool-card__pin--on')}
          aria-pressed={pinned}
          aria-label={`Pin ${tool.name}`}
          onClick={onTogglePin}
        >
          {pinned ? <BookmarkCheck aria-hidden="true" /> : <Bookmark aria-hidden="true" />}
        </button>
      </div>
      <h2 className="tool-card__name">
        {comingSoon ? (
          tool.name
        ) : (
          <Link to={tool.href} className="tool-card__link">
            {tool.name}
          </Link>
        )}
      </h2>
      <p className="tool-card__description">{tool.description}</p>
      <div className="tool-card__meta">
        <span className="tool-card__category">{CATEGORY_LABELS[tool.category]}</span>
        {tool.status === 'beta' && <Badge tone="info">Beta</Badge>}
        {comingSoon && <Badge>Coming soon</Badge>}
      </div>
    </li>
  );
}
