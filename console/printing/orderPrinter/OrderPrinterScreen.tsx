import { ArrowLeft, Printer } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { useSeller } from '../../core/session/authStore';
import { Button, Card, IconButton, PageHeader, ScreenPage, toast } from '../../ui';
import { usePrinterStore } from '../printerStore';
import type { DocumentOrder, DocumentSeller } from '../templates/documentData';
import { documentTypeInfo } from '../templates/documentTypes';
import { printHTML } from '../templates/printHtml';
import { usePrintTemplatesStore } from '../templates/printTemplatesStore';
import { templateForType, templatesOfType } from '../templates/templateRecord';
import { DocumentFrame } from './DocumentFrame';
import { MAX_SELECTED_ORDERS, orderReference, printButtonLabel } from './orderList';
import { useOrderPrinterStore } from './orderPrinterStore';
import { OrdersPanel } from './OrdersPanel';
import { buildPreview, buildPrintJob } from './printJob';
import { TemplateBar } from './TemplateBar';
import './OrderPrinterScreen.css';

export const PRINT_FAILED_MESSAGE =
  'Something went wrong preparing the print job. Please try again.';

/** Bulk printing: pick a document type and up to 50 orders, preview, print. */
export function OrderPrinterScreen() {
  const navigate = useNavigate();
  const seller = useSeller() as DocumentSeller | null;
  const templates = usePrintTemplatesStore((state) => state.templates);
  const type = useOrderPrinterStore((state) => state.type);
  const selected = useOrderPrinterStore((state) => state.selected);
  const orders = useOrderPrinterStore((state) => state.orders);
  const details = useOrderPrinterStore((state) => state.details);
  const [preparing, setPreparing] = useState(false);

  useEffect(() => {
    void usePrintTemplatesStore.getState().fetch();
    return useOrderPrinterStore.getState().open();
  }, []);

  const previewId = selected[0];
  useEffect(() => {
    if (previewId !== undefined) void useOrderPrinterStore.getState().fetchDetail(previewId);
  }, [previewId]);

  const typeName = documentTypeInfo(type).name;
  const applied = templateForType(templates, type);
  const previewOrder = previewId === undefined ? undefined : details[previewId];
  const previewListed = orders.find((order) => order._id === previewId);

  const previewHtml = useMemo(() => {
    if (previewOrder === undefined) return '';
    const shown: DocumentOrder[] =
      type === 'deliveryManifest' ? selected.flatMap((id) => details[id] ?? []) : [previewOrder];
    return buildPreview(type, shown, seller, applied?.settings);
  }, [type, selected, details, previewOrder, seller, applied]);

  const print = async () => {
    if (preparing || selected.length === 0) return;
    setPreparing(true);
    try {
      const printed = await useOrderPrinterStore.getState().selectedDetails();
      const printer = usePrinterStore.getState();
      if (!printer.hydrated) printer.hydrate();
      const { profile } = usePrinterStore.getState();
      const job = buildPrintJob({
        type,
        orders: printed,
        seller,
        template: applied,
        paper: { paperWidth: profile.paperWidth, printMerchantCopy: profile.printMerchantCopy },
      });
      await printHTML(job.html);
    } catch (error) {
      console.warn('[printing] Print failed', error);
      toast({ title: PRINT_FAILED_MESSAGE, tone: 'danger' });
    } finally {
      setPreparing(false);
    }
  };

  return (
    <ScreenPage width="full" compactHeader>
      <PageHeader
        back={
          <IconButton
            aria-label="Back to tools"
            icon={<ArrowLeft />}
            onClick={() => void navigate('/tools')}
          />
        }
        title="Order printer"
        subtitle="Print invoices, packing slips, pick lists and receipts. Bulk-print up to 50 orders at once."
      />
      <TemplateBar
        type={type}
        onTypeChange={useOrderPrinterStore.getState().setType}
        hasCustom={(key) => templatesOfType(templates, key).length > 0}
        applied={applied}
      />
      <div className="order-printer__main">
        <OrdersPanel />
        <Card
          className="order-printer__preview"
          title="Preview"
          subtitle={
            previewListed !== undefined ? `Order ${orderReference(previewListed)}` : undefined
          }
          footer={
            <div className="order-printer__print">
              <Button
                variant="primary"
                icon={<Printer />}
                fullWidth
                disabled={selected.length === 0}
                loading={preparing}
                onClick={() => void print()}
              >
                {preparing ? 'Preparing…' : printButtonLabel(selected.length, typeName)}
              </Button>
              <p className="order-printer__hint">Max {MAX_SELECTED_ORDERS} orders per print job.</p>
            </div>
          }
        >
          <div className="order-printer__sheet">
            {previewId === undefined ? (
              <p className="order-printer__placeholder">
                Select an order to preview the {typeName.toLowerCase()} template.
              </p>
            ) : previewHtml === '' ? (
              <p className="order-printer__placeholder">Loading order…</p>
            ) : (
              <DocumentFrame html={previewHtml} title={`${typeName} preview`} />
            )}
          </div>
        </Card>
      </div>
    </ScreenPage>
  );
}
