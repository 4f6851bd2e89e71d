import type { OrderMetric } from './orderMetrics';

/** The figures beside the date range: a row when wide, a two-column grid when narrow. */
export function OrderMetricsStrip({ metrics }: { metrics: readonly OrderMetric[] }) {
  return (
    <dl className="orders-metrics">
      {metrics.map((metric) => (
        <div key={metric.label} className="orders-metrics__figure">
          <dt className="orders-metrics__label">{metric.label}</dt>
          <dd className="orders-metrics__value">{metric.value}</dd>
        </div>
      ))}
    </dl>
  );
}
