import {
  ChevronDown,
  Copy,
  Ellipsis,
  LogOut,
  Menu as MenuIcon,
  Pencil,
  Printer,
  Search,
  Settings,
  SlidersHorizontal,
  Store,
  Trash2,
  UserPlus,
  Zap,
} from 'lucide-react';
import { useState } from 'react';
import {
  Button,
  Checkbox,
  ConfirmDialog,
  Dialog,
  DialogClose,
  Drawer,
  IconButton,
  Menu,
  MenuItem,
  MenuLabel,
  MenuSeparator,
  PhoneField,
  SearchDialog,
  SearchField,
  TextField,
  toast,
} from '../../../ui';
import { GallerySection, Specimen, ValueReadout } from '../GallerySection';

export function OverlaysSection() {
  const [customerOpen, setCustomerOpen] = useState(false);
  const [customerName, setCustomerName] = useState('');
  const [customerPhone, setCustomerPhone] = useState('');
  const [submittedName, setSubmittedName] = useState<string | null>(null);
  const [logoutOpen, setLogoutOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [inStockOnly, setInStockOnly] = useState(true);
  const [lastChoice, setLastChoice] = useState('none');
  const [searchOpen, setSearchOpen] = useState(false);
  const [searchText, setSearchText] = useState('');

  return (
    <GallerySection
      id="overlays"
      title="Overlays"
      description="Dialogs and drawers trap focus, close with Escape or the backdrop, and give focus back to what opened them. Menus open with Enter or the arrow keys."
    >
      <Specimen label="Dialog with a form (Enter submits)">
        <Dialog
          open={customerOpen}
          onOpenChange={setCustomerOpen}
          trigger={<Button icon={<UserPlus />}>Add customer</Button>}
          title="Add customer"
          description="Customers are saved to this store only."
          onSubmit={() => {
            setSubmittedName(customerName);
            setCustomerOpen(false);
            toast({ title: 'Customer added', description: customerName, tone: 'success' });
          }}
          footer={
            <>
              <DialogClose>
                <Button variant="secondary">Cancel</Button>
              </DialogClose>
              <Button type="submit" variant="primary">
                Add customer
              </Button>
            </>
          }
        >
          <TextField
            label="Full name"
            value={customerName}
            onChange={(event) => {
              setCustomerName(event.target.value);
            }}
          />
          <PhoneField
            label="Phone number"
            value={customerPhone}
            onChange={(text) => {
              setCustomerPhone(text);
            }}
          />
        </Dialog>
        <ValueReadout
          label="Submitted"
          value={submittedName ?? 'nothing yet'}
          testId="customer-submitted"
        />
      </Specimen>
      <Specimen label="Confirmation">
        <Button
          icon={<LogOut />}
          onClick={() => {
            setLogoutOpen(true);
          }}
        >
          Log out
        </Button>
        <ConfirmDialog
          open={logoutOpen}
          onOpenChange={setLogoutOpen}
          title="Log out"
          message="Are you sure you want to log out?"
          confirmLabel="Log out"
          onConfirm={() => {
            toast('Logged out (not really)');
          }}
        />
        <Button
          variant="danger"
          icon={<Trash2 />}
          onClick={() => {
            setDeleteOpen(true);
          }}
        >
          Delete product
        </Button>
        <ConfirmDialog
          open={deleteOpen}
          onOpenChange={setDeleteOpen}
          tone="danger"
          title="Delete Sugar 1 kg?"
          message="The product leaves the till and your online store. Past orders keep their lines."
          confirmLabel="Delete product"
          onConfirm={() =>
            new Promise<void>((resolve) => {
              window.setTimeout(() => {
                toast({ title: 'Product deleted', tone: 'success' });
                resolve();
              }, 1200);
            })
          }
        />
      </Specimen>
      <Specimen label="Drawers">
        <Drawer
          side="left"
          title="Products"
          trigger={<Button icon={<MenuIcon />}>Left drawer</Button>}
        >
          <ul className="gallery-drawer-nav">
            {['Collections', 'Inventory', 'Transfers', 'Price lists', 'Suppliers'].map((item) => (
              <li key={item}>
                <a href="#overlays">{item}</a>
              </li>
            ))}
          </ul>
          <p className="gallery-drawer-hint">Use the tabs below to navigate</p>
        </Drawer>
        <Drawer
          side="right"
          title="Filters"
          description="Narrow the product list."
          trigger={<Button icon={<SlidersHorizontal />}>Right drawer</Button>}
          footer={
            <DialogClose>
              <Button variant="primary">Show results</Button>
            </DialogClose>
          }
        >
          <Checkbox label="In stock only" checked={inStockOnly} onCheckedChange={setInStockOnly} />
        </Drawer>
        <Drawer
          side="bottom"
          title="Quick actions"
          trigger={<Button icon={<Zap />}>Bottom drawer</Button>}
        >
          <div className="gallery-panel--stack">
            <Button
              variant="ghost"
              size="lg"
              icon={<Printer />}
              fullWidth
              className="gallery-sheet-action"
            >
              Reprint last receipt
            </Button>
            <Button
              variant="ghost"
              size="lg"
              icon={<Store />}
              fullWidth
              className="gallery-sheet-action"
            >
              Open cash drawer
            </Button>
          </div>
        </Drawer>
      </Specimen>
      <Specimen label="Menus">
        <Menu
          align="start"
          trigger={
            <Button variant="secondary" icon={<Store />} iconEnd={<ChevronDown />}>
              Mama Mboga Stores
            </Button>
          }
        >
          <MenuLabel detail="achieng@mamamboga.co.ke">Achieng Otieno</MenuLabel>
          <MenuSeparator />
          <MenuItem
            icon={<Settings />}
            onSelect={() => {
              setLastChoice('Settings');
            }}
          >
            Settings
          </MenuItem>
          <MenuItem
            icon={<LogOut />}
            tone="danger"
            onSelect={() => {
              setLastChoice('Log out');
            }}
          >
            Log out
          </MenuItem>
        </Menu>
        <Menu
          align="end"
          trigger={
            <IconButton aria-label="Order actions" icon={<Ellipsis />} variant="secondary" />
          }
        >
          <MenuItem
            icon={<Pencil />}
            shortcut="E"
            onSelect={() => {
              setLastChoice('Edit');
            }}
          >
            Edit order
          </MenuItem>
          <MenuItem
            icon={<Copy />}
            onSelect={() => {
              setLastChoice('Duplicate');
            }}
          >
            Duplicate
          </MenuItem>
          <MenuItem icon={<Printer />} disabled>
            Print packing slip
          </MenuItem>
          <MenuSeparator />
          <MenuItem
            icon={<Trash2 />}
            tone="danger"
            onSelect={() => {
              setLastChoice('Archive');
            }}
          >
            Archive order
          </MenuItem>
        </Menu>
        <ValueReadout label="Chosen" value={lastChoice} testId="menu-choice" />
      </Specimen>
      <Specimen label="Search dialog (command palette, phone search)">
        <Button
          icon={<Search />}
          onClick={() => {
            setSearchOpen(true);
          }}
        >
          Open search window
        </Button>
        <SearchDialog open={searchOpen} onOpenChange={setSearchOpen} title="Gallery search">
          <div className="gallery-search">
            <SearchField
              label="Search the gallery"
              hideLabel
              value={searchText}
              onChange={setSearchText}
            />
            <p className="gallery-search__note">
              No header of its own: the field leads, Escape or the backdrop closes it.
            </p>
          </div>
        </SearchDialog>
      </Specimen>
    </GallerySection>
  );
}
