import {
  AlertTriangle,
  ChevronRight,
  CreditCard,
  PackageMinus,
  ShoppingBag,
  Wallet,
} from 'lucide-react';
import { useNavigate } from 'react-router';
import { Card } from '../../ui';
import type { AttentionItem } from './attention';
import './NeedsAttention.css';

const ICONS: Record<AttentionItem['key'], typeof AlertTriangle> = {
  'payment-setup': CreditCard,
  'pending-orders': ShoppingBag,
  'low-stock': PackageMinus,
  payouts: Wallet,
};

export function NeedsAttention({ items }: { items: readonly AttentionItem[] }) {
  const navigate = useNavigate();
  return (
    <Card title="Needs attention" padding="none">
      <ul className="attention-list">
        {items.map((item) => {
          const Icon = ICONS[item.key];
          return (
            <li key={item.key}>
              <button
                type="button"
                className="attention-item"
                onClick={() => void navigate(item.to)}
              >
                <span className={`attention-item__icon attention-item__icon--${item.key}`}>
                  <Icon aria-hidden="true" />
                </span>
                <span className="attention-item__text">
                  <span className="attention-item__title">{item.title}</span>
                  <span className="attention-item__detail">{item.text}</span>
                </span>
                <ChevronRight className="attention-item__chevron" aria-hidden="true" />
              </button>
            </li>
          );
        })}
      </ul>
    </Card>
  );
}
