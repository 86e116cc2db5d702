// Watching a technique work in the page: the speed (Slower, Faster; Ctrl+F7, Ctrl+F8 on
// the picture), the steps while paused (Step, Ctrl+F9: the next single change of video
// memory or the DAC; Step to next call, Ctrl+Shift+F9: every change up to the demo's
// next call of the platform) and the inspector (the Inspector button, Ctrl+F3), a panel
// of the machine's state in its own terms beside the picture, or below it on a narrow
// screen: the DAC as 16x16 entries, those changed since the last frame marked; the
// pixel or text cell under the pointer; the last change and the counts; the game port's
// bits over the reads since its last firing; the heaps; how the run goes.
//
// The panel asks the demo for what it shows once an animation frame, and only while
// it is shown; hidden, nothing of it is gathered and the changes are not counted.
// page.js wires these to the demo (window.pcsimWatch.attach) before it loads it.
// window.pcsim.speed is the speed's name, window.pcsim.inspection what the panel shows
// now (the data of hosts/inspector/InspectorText.hpp's inspectionJson).
(function () {
  'use strict';
  const byId = (id) => document.getElementById(id);
  const panel = byId('inspector');
  const canvas = byId('screen');
  const buttons = {
    slower: byId('slower'),
    faster: byId('faster'),
    step: byId('step'),
    stepCall: byId('step-call'),
    inspector: byId('show-inspector'),
  };
  const speedShown = byId('speed');
  const speedNote = byId('speed-note');

  let module = null;
  let running = () => false;
  let paused = false;
  let speed = 'full';
  // Where the pointer is on the picture, each from 0 to 1; -1 for nowhere.
  let pointerX = -1;
  let pointerY = -1;
  let frameAsked = false;

  const element = (tag, className, text) => {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  };
  // A 6-bit DAC component as the screen shows it in 8 bits, as the snapshots do.
  const eightBit = (component) => (component << 2) | (component >> 4);
  const rgbOf = (entry) => `rgb(${entry.map(eightBit).join(',')})`;

  // The panel's parts, made once.
  const parts = {};
  const dacCells = [];
  function build() {
    const section = (id, title) => {
      const part = element('div', 'inspector-part');
      part.append(element('h2', null, title));
      const body = element('p');
      body.id = id;
      part.append(body);
      panel.append(part);
      return body;
    };
    parts.run = section('inspector-run', 'Run');
    parts.pointer = section('inspector-pointer', 'Under the pointer');
    parts.change = section('inspector-change', 'Last change');
    // The line of the demo that made it, where a module's call tells it: a link to that
    // line in the code pane, which marks it.
    parts.site = element('p');
    parts.site.id = 'inspector-site';
    parts.change.after(parts.site);
    parts.counts = section('inspector-counts', 'Counts');
    const dacPart = element('div', 'inspector-part');
    dacPart.append(element('h2', null, 'DAC (changed since the last frame: outlined)'));
    const grid = element('div', 'dac-grid');
    grid.id = 'inspector-dac';
    for (let entry = 0; entry < 256; ++entry) {
      const cell = element('span', 'dac-entry');
      cell.dataset.entry = String(entry);
      dacCells.push(cell);
      grid.append(cell);
    }
    dacPart.append(grid);
    panel.append(dacPart);
    parts.port = section('inspector-port', 'Game port 201h');
    const chart = document.createElement('canvas');
    chart.id = 'inspector-port-chart';
    chart.width = 256;
    chart.height = 64;
    chart.setAttribute('aria-label', 'The bits of port 201h over the reads since its last firing');
    parts.port.after(chart);
    parts.chart = chart;
    parts.heaps = section('inspector-heaps', 'Heaps');
  }

  function runText(seen) {
    let text = `Speed ${seen.speed}${seen.paused ? ', paused' : ''}.`;
    if (seen.changesHeld > 0) text += ` At this call ${seen.changesShown} of ${seen.changesHeld} changes shown.`;
    if (seen.replay) text += ` Replay: line ${seen.replay.line} of ${seen.replay.lines}.`;
    return text;
  }

  function pointerText(seen) {
    if (seen.pixel) {
      const p = seen.pixel;
      const entry = seen.dac[p.value];
      return `x ${p.x}, y ${p.y}: offset ${p.offsetText}, byte ${p.value}; DAC ${p.value} is ` +
        `${entry.join(' ')} (6-bit), ${entry.map(eightBit).join(' ')} (8-bit)`;
    }
    if (seen.cell) {
      const c = seen.cell;
      const shown = c.character >= 32 && c.character < 127 ? ` '${String.fromCharCode(c.character)}'` : '';
      return `row ${c.row}, column ${c.column}: character ${c.character}${shown}, attribute ${c.attribute}`;
    }
    return 'Point at the picture.';
  }

  function countsText(seen) {
    return `video writes ${seen.videoWrites}, DAC writes ${seen.dacWrites}, port reads ${seen.portReads}, ` +
      `polls ${seen.polls}, delays ${seen.delays}, virtual time ${(seen.clockUs / 1e6).toFixed(6)} s`;
  }

  const axes = ['A X', 'A Y', 'B X', 'B Y'];
  function portText(seen) {
    const shots = seen.oneShots.map((reads, axis) => `${axes[axis]} ${reads === null ? 'no stick' : reads}`);
    const buttonBits = [4, 5, 6, 7].map((bit) => (seen.buttonBits >> bit) & 1).join('');
    return `reads since firing ${seen.readsSinceFiring}; one-shots: ${shots.join(', ')}; buttons (bits 4-7) ${buttonBits}`;
  }

  // The axes' bits 0-3 over the reads since the port was fired: each reads 1 for its
  // one-shot's count, then 0 (1 for good without a stick); the line marks the reads
  // made so far.
  function drawPort(seen) {
    const chart = parts.chart;
    const context = chart.getContext('2d');
    context.fillStyle = '#111';
    context.fillRect(0, 0, chart.width, chart.height);
    const finite = seen.oneShots.filter((reads) => reads !== null);
    const span = Math.max(1, seen.readsSinceFiring, ...finite);
    const rowHeight = chart.height / 4;
    for (let axis = 0; axis < 4; ++axis) {
      const reads = seen.oneShots[axis];
      const high = reads === null ? chart.width : Math.round((reads / span) * chart.width);
      const top = axis * rowHeight;
      context.strokeStyle = '#8cf';
      context.beginPath();
      context.moveTo(0, top + 3);
      context.lineTo(high, top + 3);
      context.lineTo(high, top + rowHeight - 3);
      context.lineTo(chart.width, top + rowHeight - 3);
      context.stroke();
    }
    context.fillStyle = '#fc6';
    context.fillRect(Math.min(chart.width - 1, Math.round((seen.readsSinceFiring / span) * chart.width)), 0, 1,
      chart.height);
  }

  function heapText(name, heap) {
    const blocks = heap.blocks.length === 0 ? 'no blocks' : `${heap.blocks.length} blocks (${heap.blocks.join(', ')})`;
    return `${name}: ${heap.inUse} of ${heap.capacity} bytes in use in ${blocks}, ${heap.capacity - heap.inUse} free`;
  }

  let markedLine = null;
  function showSite(site) {
    const id = site ? `${site.file}-L${site.line}` : null;
    const line = id ? document.getElementById(id) : null;
    if (line !== markedLine) {
      if (markedLine) markedLine.classList.remove('made-last');
      if (line) line.classList.add('made-last');
      markedLine = line;
    }
    parts.site.replaceChildren();
    if (!site) return;
    parts.site.append('made at ');
    const link = element(line ? 'a' : 'span', null, `${site.file}:${site.line}`);
    if (line) link.href = `#${id}`;
    parts.site.append(link);
  }

  function show(seen) {
    window.pcsim.inspection = seen;
    parts.run.textContent = runText(seen);
    const changed = new Set(seen.dacChanged);
    for (let entry = 0; entry < 256; ++entry) {
      const cell = dacCells[entry];
      const colour = rgbOf(seen.dac[entry]);
      if (cell.dataset.colour !== colour) {
        cell.dataset.colour = colour;
        cell.style.backgroundColor = colour;
        cell.title = `${entry}: ${seen.dac[entry].join(' ')}`;
      }
      cell.classList.toggle('changed', changed.has(entry));
    }
    parts.pointer.textContent = pointerText(seen);
    parts.change.textContent = seen.lastChange ? seen.lastChange.text : 'none yet';
    const site = seen.lastChange ? seen.lastChange.site : undefined;
    if ((site ? `${site.file}:${site.line}` : '') !== parts.site.dataset.shown) {
      parts.site.dataset.shown = site ? `${site.file}:${site.line}` : '';
      showSite(site);
    }
    parts.counts.textContent = countsText(seen);
    parts.port.textContent = portText(seen);
    drawPort(seen);
    parts.heaps.textContent = `${heapText('near', seen.nearHeap)}; ${heapText('far', seen.farHeap)}`;
  }

  function onFrame() {
    frameAsked = false;
    if (panel.hidden || !running() || !module._pcsimInspect) return;
    module._pcsimInspect(pointerX, pointerY);
    askFrame();
  }
  function askFrame() {
    if (frameAsked || panel.hidden) return;
    frameAsked = true;
    requestAnimationFrame(onFrame);
  }

  function setShown(shown) {
    panel.hidden = !shown;
    buttons.inspector.setAttribute('aria-pressed', String(shown));
    if (running() && module._pcsimShowInspector) module._pcsimShowInspector(shown ? 1 : 0);
    if (shown) askFrame();
  }
  const toggle = () => setShown(panel.hidden);

  function updateButtons() {
    const on = running();
    buttons.step.disabled = !on || !paused;
    buttons.stepCall.disabled = !on || !paused;
    buttons.slower.disabled = !on || speed === '1/s';
    buttons.faster.disabled = !on || speed === 'max' || (speed === 'full' && !window.pcsim.replaying);
  }

  function speedIs(name) {
    speed = name;
    window.pcsim.speed = name;
    speedShown.textContent = `Speed: ${name === 'max' ? 'max (as fast as it goes)' : name}`;
    updateButtons();
    countWhileShown();
  }

  // The host counts the changes only while the panel is shown: told again once the
  // run has started.
  function countWhileShown() {
    if (!panel.hidden && running() && module._pcsimShowInspector) {
      module._pcsimShowInspector(1);
      askFrame();
    }
  }

  // Wires the controls to the demo's module; isRunning() tells whether the demo has
  // started and not yet ended, say(text) adds to the page's messages.
  function attach(demoModule, isRunning, say) {
    module = demoModule;
    running = isRunning;
    window.pcsim.speed = speed;
    const asked = new URLSearchParams(location.search).get('speed');
    if (asked !== null) module.pcsimStartSpeed = asked;
    module.pcsimSpeedShown = speedIs;
    module.pcsimSpeedRefused = (text) => {
      speedNote.textContent = 'Speed: ' + text + '.';
      say(document.body.dataset.demo + ': ' + text);
    };
    module.pcsimToggleInspector = toggle;
    module.pcsimInspection = show;
    const call = (name, ...args) => {
      if (running() && module[name]) module[name](...args);
      canvas.focus({ preventScroll: true });
    };
    buttons.slower.addEventListener('click', () => call('_pcsimSlower'));
    buttons.faster.addEventListener('click', () => call('_pcsimFaster'));
    buttons.step.addEventListener('click', () => call('_pcsimStep', 0));
    buttons.stepCall.addEventListener('click', () => call('_pcsimStep', 1));
    buttons.inspector.addEventListener('click', () => {
      toggle();
      canvas.focus({ preventScroll: true });
    });
    const pointAt = (event) => {
      const box = canvas.getBoundingClientRect();
      pointerX = (event.clientX - box.left) / box.width;
      pointerY = (event.clientY - box.top) / box.height;
    };
    canvas.addEventListener('pointermove', pointAt);
    canvas.addEventListener('pointerdown', pointAt);
    canvas.addEventListener('pointerleave', () => {
      pointerX = -1;
      pointerY = -1;
    });
    updateButtons();
  }

  // The run has started, been paused or gone on, or ended.
  function runChanged(isPaused) {
    paused = isPaused;
    updateButtons();
    countWhileShown();
  }

  build();
  window.pcsimWatch = { attach, runChanged, toggle };
})();
