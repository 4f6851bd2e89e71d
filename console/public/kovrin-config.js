// The console's run-time settings (window.kovrinConfig), loaded before the console itself.
// The desktop shell injects its settings into the page, so its copy of this file stays
// empty; the local backend that serves the console to a browser answers this path with a
// script naming its own address.
