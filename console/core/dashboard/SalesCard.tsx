import { useState } from 'react';
import { Card, Chip, Skeleton, cx } from '../../ui';
import { formatShillings } from './recentOrders';
import { SALES_RANGES, salesAmount, sparkBars, type SalesRange } from './salesRange';
import './SalesCard.css';

/** Drawing units of the sparkline; the SVG scales to the card. */
const CHART_HEIGHT = 48;
const BAR_WIDTH = 8;
const BAR_GAP = 4;

function Sparkline({ dailySales, range }: { dailySales: readonly number[]; range: SalesRange }) {
  const bars = sparkBars(dailySales, range, CHART_HEIGHT);
  if (bars.length === 0) return null;
  const width = bars.length * (BAR_WIDTH + BAR_GAP) - BAR_GAP;
  return (
    <svg
      className="sales-card__chart"
      viewBox={`0 0 ${width} ${CHART_HEIGHT}`}
      preserveAspectRatio="none"
      aria-hidden="true"
    >
      {bars.map((bar, index) => (
        <rect
          key={index}
          className={cx('sales-card__bar', bar.empty && 'sales-card__bar--empty')}
          x={index * (BAR_WIDTH + BAR_GAP)}
          y={CHART_HEIGHT - bar.height}
          width={BAR_WIDTH}
          height={bar.height}
          rx={2}
        />
      ))}
    </svg>
  );
}

export function SalesCard({
  dailySales,
  isLoading,
}: {
  dailySales: readonly number[];
  isLoading: boolean;
}) {
  const [range, setRange] = useState<SalesRange>('today');
  return (
    <Card
      className="sales-card"
      title="Sales"
      actions={
        <div className="sales-card__ranges" role="group" aria-label="Sales period">
          {SALES_RANGES.map((entry) => (
            <Chip
              key={entry.value}
              selected={range === entry.value}
              onSelectedChange={() => {
                setRange(entry.value);
              }}
            >
              {entry.label}
            </Chip>
          ))}
        </div>
      }
    >
      {isLoading ? (
        <div className="sales-card__loading" aria-hidden="true">
          <Skeleton shape="title" width="half" />
          <Skeleton shape="block" />
        </div>
      ) : (
        <div className="sales-card__body">
          <div className="sales-card__figure">
            <p className="sales-card__amount">{formatShillings(salesAmount(dailySales, range))}</p>
            <p className="sales-card__caption">
              {SALES_RANGES.find((entry) => entry.value === range)?.caption}
            </p>
          </div>
          <Sparkline dailySales={dailySales} range={range} />
        </div>
      )}
    </Card>
  );
}
