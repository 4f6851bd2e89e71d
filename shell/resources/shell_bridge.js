// Installed by the desktop shell before the console's own scripts run. It gives the page
// window.kovrinShell at once; calls made before the web channel is connected wait for it.
(function () {
  'use strict';
  if (window.kovrinShell) {
    return;
  }
  const pending = new Map();
  let nextCallId = 0;

  const bridgeReady = new Promise(function (resolve) {
    function connect() {
      if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
        setTimeout(connect, 5);
        return;
      }
      new QWebChannel(qt.webChannelTransport, function (channel) {
        const bridge = channel.objects.kovrinBridge;
        bridge.settled.connect(function (callId, ok, payload) {
          const call = pending.get(callId);
          if (!call) {
            return;
          }
          pending.delete(callId);
          if (!ok) {
            call.reject(payload);
            return;
          }
          try {
            call.resolve(JSON.parse(payload));
          } catch (error) {
            call.reject('invalid answer from the shell: ' + String(error));
          }
        });
        resolve(bridge);
      });
    }
    connect();
  });

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      const callId = 'c' + (++nextCallId);
      pending.set(callId, { resolve: resolve, reject: reject });
      bridgeReady.then(function (bridge) {
        bridge.invoke(callId, String(command), args === undefined ? {} : args);
      });
    });
  }

  const notification = Object.freeze({
    isPermissionGranted: function () {
      return bridgeReady.then(function (bridge) {
        return new Promise(function (resolve) {
          bridge.isNotificationPermissionGranted(resolve);
        });
      });
    },
    requestPermission: function () {
      return bridgeReady.then(function (bridge) {
        return new Promise(function (resolve) {
          bridge.requestNotificationPermission(resolve);
        });
      });
    },
    send: function (options) {
      const title = options && options.title != null ? String(options.title) : '';
      const body = options && options.body != null ? String(options.body) : '';
      bridgeReady.then(function (bridge) {
        bridge.sendNotification({ title: title, body: body });
      });
    },
  });

  Object.defineProperty(window, 'kovrinShell', {
    value: Object.freeze({ invoke: invoke, notification: notification }),
    writable: false,
    configurable: false,
    enumerable: true,
  });
})();
