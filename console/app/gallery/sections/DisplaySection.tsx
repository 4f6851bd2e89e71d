import { ArrowLeft, CircleCheck, Ellipsis, PackagePlus, Plus, Printer } from 'lucide-react';
import {
  Badge,
  Button,
  Card,
  EmptyState,
  IconButton,
  PageHeader,
  Skeleton,
  SkeletonText,
  Spinner,
  Tabs,
} from '../../../ui';
import { GallerySection, Specimen } from '../GallerySection';

export function DisplaySection() {
  return (
    <GallerySection
      id="display"
      title="Display"
      description="Badges for status, cards to group, a page header for every screen, and calm placeholders while something loads or when there is nothing yet."
    >
      <Specimen label="Badges">
        <Badge>Draft</Badge>
        <Badge tone="brand">New</Badge>
        <Badge tone="success" dot>
          Paid
        </Badge>
        <Badge tone="warning" dot>
          Pending
        </Badge>
        <Badge tone="danger" dot>
          Failed
        </Badge>
        <Badge tone="info">Beta</Badge>
        <Badge tone="success" icon={<CircleCheck />}>
          Verified
        </Badge>
      </Specimen>
      <Specimen label="Page header" layout="stack">
        <div className="gallery-page-preview">
          <PageHeader
            back={
              <IconButton aria-label="Back to orders" icon={<ArrowLeft />} variant="secondary" />
            }
            title="Order #1042"
            meta={
              <>
                <Badge tone="success" dot>
                  Paid
                </Badge>
                <Badge tone="warning" dot>
                  Unfulfilled
                </Badge>
              </>
            }
            subtitle="12 March 2025 at 10:42 · Point of sale, Kariakor"
            actions={
              <>
                <Button icon={<Printer />}>Print</Button>
                <Button variant="primary">Fulfil order</Button>
              </>
            }
          />
        </div>
      </Specimen>
      <Specimen label="Cards" layout="stack">
        <div className="gallery-two-columns">
          <Card
            title="Today's sales"
            subtitle="Kariakor branch"
            actions={<IconButton aria-label="Sales options" icon={<Ellipsis />} size="sm" />}
          >
            <p className="gallery-type gallery-type--display">
              <span className="gallery-type__sample">KES 48,250.00</span>
            </p>
            <p className="gallery-cell-muted">37 sales · 4 refunds</p>
          </Card>
          <Card
            title="Receipt printer"
            subtitle="Thermal, 80 mm"
            footer={
              <>
                <Button variant="ghost" size="sm">
                  Forget printer
                </Button>
                <Button size="sm">Print test page</Button>
              </>
            }
          >
            <Badge tone="success" dot>
              Connected
            </Badge>
          </Card>
        </div>
      </Specimen>
      <Specimen label="Empty state" layout="stack">
        <Card className="gallery-panel--narrow">
          <EmptyState
            icon={<PackagePlus />}
            title="Add your first product"
            text="Products you add here appear at the till and in your online store."
            action={
              <Button variant="primary" icon={<Plus />}>
                Add product
              </Button>
            }
          />
        </Card>
      </Specimen>
      <Specimen label="Loading" layout="stack">
        <div className="gallery-two-columns">
          <Card title="Loading a card">
            <div className="gallery-skeleton-card" aria-busy="true">
              <Skeleton shape="circle" />
              <div className="gallery-skeleton-card__text">
                <Skeleton shape="title" width="half" />
                <SkeletonText lines={3} />
              </div>
            </div>
          </Card>
          <Card title="Spinners">
            <div className="gallery-specimen__content gallery-specimen__content--row">
              <Spinner size="sm" label="Loading orders" />
              <Spinner size="md" label="Loading orders" />
              <Spinner size="lg" label="Loading orders" />
            </div>
          </Card>
        </div>
      </Specimen>
      <Specimen label="Tabs" layout="stack">
        <Card>
          <Tabs
            label="Order sections"
            items={[
              {
                value: 'all',
                label: 'All',
                count: 1284,
                content: <p>Every order, newest first.</p>,
              },
              {
                value: 'unfulfilled',
                label: 'Unfulfilled',
                count: 12,
                content: <p>Orders paid but not yet handed over or shipped.</p>,
              },
              {
                value: 'unpaid',
                label: 'Unpaid',
                count: 3,
                content: <p>Orders waiting for M-Pesa or card payment.</p>,
              },
              { value: 'archived', label: 'Archived', content: <p>Closed orders.</p> },
              { value: 'returns', label: 'Returns', disabled: true, content: null },
            ]}
          />
        </Card>
      </Specimen>
    </GallerySection>
  );
}
