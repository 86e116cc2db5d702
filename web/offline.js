// Every page of the site registers its service worker (service-worker.js), which keeps
// the whole site for offline use. Browsers offer service workers only to pages served
// over https or from this machine (localhost, 127.0.0.1).
(function () {
  'use strict';
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
})();
