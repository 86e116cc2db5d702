// Every page of the site registers its service worker (service-worker.js), which keeps
// the whole site for offline use. Browsers offer service workers only to pages served
// over https or from this machine (localhost, 127.0.0.1). The worker is registered a
// little after the page has loaded, so that its download of the whole site does not
// slow the page's own first picture.
(function () {
  'use strict';
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  window.addEventListener('load', () => {
    setTimeout(() => navigator.serviceWorker.register('service-worker.js').catch(() => {}), 500);
  });
})();
