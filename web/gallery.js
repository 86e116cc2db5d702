// The gallery's pictures at 4:3, each as wide as a whole multiple of its own width in
// the screen's pixels (320 for mode 13h, 640 for text mode) that its card holds, so
// that every pixel of the PC is as wide as the next and text stays readable; where a
// card holds none, a text picture takes two columns of the grid if there are two,
// and else the picture is as large as the card holds. The page's rule for its picture
// (page.js), applied to the cards.
(function () {
  'use strict';
  const gallery = document.querySelector('.gallery');
  if (!gallery) return;
  function fit(picture) {
    const ratio = window.devicePixelRatio || 1;
    const card = picture.parentElement;
    const style = getComputedStyle(card);
    const room = Math.floor((card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)) * ratio);
    const own = picture.naturalWidth || picture.width;
    const times = Math.floor(room / own);
    const width = times >= 1 ? times * own : Math.max(4, Math.floor(room / 4) * 4);
    picture.style.width = `${width / ratio}px`;
    picture.style.height = `${(width * 3) / 4 / ratio}px`;
    return times >= 1;
  }
  function layOut() {
    const columns = getComputedStyle(gallery).gridTemplateColumns.split(' ').length;
    for (const picture of gallery.querySelectorAll('img')) {
      const item = picture.closest('li');
      item.classList.remove('wide');
      if (!fit(picture) && columns >= 2) {
        item.classList.add('wide');
        fit(picture);
      }
    }
  }
  new ResizeObserver(layOut).observe(gallery);
  window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', layOut);
  for (const picture of gallery.querySelectorAll('img')) picture.addEventListener('load', layOut);
  layOut();
})();
