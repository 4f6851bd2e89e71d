import { MapPin } from 'lucide-react';
import { Dialog, RadioCards } from '../../ui';
import { chooseTillBranch, useTillBranch, useTillBranches } from './tillBranchStore';

/** "Till branch": where sales rung up on this device are recorded. Choosing closes it. */
export function BranchDialog({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const branch = useTillBranch();
  const branches = useTillBranches();
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Till branch"
      description="Sales rung up on this device are recorded at the selected branch and stock is deducted there."
      size="sm"
    >
      <RadioCards
        label="Branches"
        hideLabel
        columns={1}
        options={branches.map((entry) => ({
          value: entry.id,
          title: entry.name,
          icon: <MapPin />,
        }))}
        value={branch?.id}
        onChange={(id) => {
          const chosen = branches.find((entry) => entry.id === id);
          if (chosen === undefined) return;
          chooseTillBranch(chosen);
          onOpenChange(false);
        }}
      />
    </Dialog>
  );
}
