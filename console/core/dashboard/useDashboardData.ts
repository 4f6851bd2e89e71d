import { useCallback, useEffect, useRef, useState } from 'react';
import { EMPTY_FIGURES, type DashboardFigures } from './dashboardFigures';
import { loadDashboard, type LoadedDashboard } from './dashboardSource';

export interface DashboardData {
  figures: DashboardFigures;
  isLoading: boolean;
  fromDevice: boolean;
  reload: () => void;
}

/** Loads the figures when the screen opens and on `reload`; only the latest load lands. */
export function useDashboardData(readsOrders: boolean): DashboardData {
  const [figures, setFigures] = useState<DashboardFigures>(EMPTY_FIGURES);
  const [fromDevice, setFromDevice] = useState(false);
  const [isLoading, setLoading] = useState(true);
  const latest = useRef(0);

  /** Starts a load; its answer lands only if no newer load started meanwhile. */
  const startLoad = useCallback(() => {
    latest.current += 1;
    const load = latest.current;
    void loadDashboard({ readsOrders }).then((loaded: LoadedDashboard) => {
      if (load !== latest.current) return;
      setFigures(loaded.figures);
      setFromDevice(loaded.fromDevice);
      setLoading(false);
    });
  }, [readsOrders]);

  useEffect(() => {
    startLoad();
    return () => {
      // A load still running when the screen closes must not land.
      latest.current += 1;
    };
  }, [startLoad]);

  const reload = useCallback(() => {
    setLoading(true);
    startLoad();
  }, [startLoad]);

  return { figures, isLoading, fromDevice, reload };
}
