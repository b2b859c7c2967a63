// The host's own zoom in the view's page, as parameter changes through POST /api/zoom (the
// module's clicks and keys are untouched): the wheel zooms keeping the point under the pointer,
// the zoom tool held down zooms on toward the pointer with drafts and ends on a full frame, and
// a drag with the zoom tool draws a rectangle that the view then fills. Loaded before view.js,
// whose functions it calls when the page runs.
'use strict';

(() => {
  const WHEEL_STEP = 0.5;     // magnification a wheel notch (1.16 times)
  const WHEEL_REST_MS = 250;  // the wheel gesture ends after this long without a notch
  const HOLD_MS = 250;        // a press held this long without moving zooms on
  const HOLD_RATE = 3;        // magnification a second while held (2.49 times)
  const RECT_MIN = 5;         // window pixels a press must move to become a rectangle

  const press = {
    mode: null,  // 'pending' (a click so far), 'hold' or 'rect'
    start: null, last: null, mods: 0, timer: 0, running: null,
  };
  const wheel = { amount: 0, at: null, timer: 0, done: null, sending: false };

  // The pointer in window pixels, not rounded: the host's own arithmetic takes fractions.
  function at(e) {
    const r = $('frame').getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }

  // Window to full-resolution layer pixels, the inverse of the window transform.
  function layerPoint(p) {
    return [(p.x - view.offset.x) / view.scale, (p.y - view.offset.y) / view.scale];
  }

  async function postZoom(body) {
    await view.events;
    const res = await request('/api/zoom', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
    setState(await res.json());
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // --- the wheel ----------------------------------------------------------------------------

  function onWheel(e) {
    if (!view.state) return;
    e.preventDefault();
    const lines = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY * 3 : e.deltaY / 100;
    wheel.amount -= lines * WHEEL_STEP;
    wheel.at = at(e);
    clearTimeout(wheel.timer);
    if (!wheel.done) {
      let finish;
      wheel.done = new Promise((r) => { finish = r; });
      wheel.finish = finish;
      task(() => wheelGesture());
    }
    wheel.timer = setTimeout(() => wheel.finish(), WHEEL_REST_MS);
    if (!wheel.sending) sendWheel();
  }

  // Sends the notches that came while the last zoom was on its way, as one.
  async function sendWheel() {
    wheel.sending = true;
    while (wheel.amount !== 0) {
      const by = wheel.amount;
      wheel.amount = 0;
      try {
        await postZoom({ at: layerPoint(wheel.at), by });
        wantFrame(true);
      } catch (err) {
        message(err.message);
      }
    }
    wheel.sending = false;
  }

  async function wheelGesture() {
    await wheel.done;
    while (wheel.sending) await sleep(5);
    wheel.done = null;
    await finishInteraction();
  }

  // --- the zoom tool's press ------------------------------------------------------------------

  function pressDown(e) {
    press.mode = 'pending';
    press.start = at(e);
    press.last = press.start;
    press.mods = modifiers(e);
    $('window').setPointerCapture(e.pointerId);
    press.timer = setTimeout(beginHold, HOLD_MS);
    return true;
  }

  function beginHold() {
    if (press.mode !== 'pending') return;
    press.mode = 'hold';
    press.running = task(() => holdOn());
  }

  // Zooms toward the pointer while the button is held, by the time since the last step, a
  // step whenever the draft before it is on its way.
  async function holdOn() {
    let then = performance.now();
    while (press.mode === 'hold') {
      const now = performance.now();
      const sign = press.mods & MOD_ALT ? -1 : 1;
      const by = sign * HOLD_RATE * (now - then) / 1000;
      then = now;
      try {
        if (by !== 0) await postZoom({ at: layerPoint(press.last), by });
        wantFrame(true);
      } catch (err) {
        message(err.message);
        return;
      }
      do await sleep(16); while (press.mode === 'hold' && view.inFlight.draft);
    }
  }

  function pressMove(e) {
    if (!press.mode) return false;
    press.last = at(e);
    if (press.mode === 'pending' && Math.hypot(press.last.x - press.start.x,
      press.last.y - press.start.y) >= RECT_MIN) {
      clearTimeout(press.timer);
      press.mode = 'rect';
    }
    if (press.mode === 'rect') drawRect();
    return true;
  }

  function drawRect() {
    drawOrbit();  // clears the overlay to the orbit, which is none with the zoom tool
    const ctx = $('overlay').getContext('2d');
    const { start, last } = press;
    ctx.save();
    for (const [width, colour, dash] of [[3, 'rgba(0, 0, 0, 0.7)', []], [1, '#ffe066', [4, 3]]]) {
      ctx.lineWidth = width;
      ctx.strokeStyle = colour;
      ctx.setLineDash(dash);
      ctx.strokeRect(Math.min(start.x, last.x) + 0.5, Math.min(start.y, last.y) + 0.5,
        Math.abs(last.x - start.x), Math.abs(last.y - start.y));
    }
    ctx.restore();
  }

  function pressUp(e) {
    if (!press.mode) return false;
    clearTimeout(press.timer);
    const { mode, start } = press;
    press.last = at(e);
    press.mode = null;
    view.timing.ended = performance.now();
    if (mode === 'pending') {
      // A click: the module's own zoom click, at the press.
      const x = Math.floor(start.x);
      const y = Math.floor(start.y);
      task(() => sendEvents([`click ${x} ${y} ${hex(press.mods)}`])
        .then(() => finishInteraction())
        .catch((err) => message(err.message)));
    } else if (mode === 'hold') {
      task(async () => {
        await press.running;
        await finishInteraction();
      });
    } else {
      drawOrbit();
      const [u0, v0] = layerPoint(start);
      const [u1, v1] = layerPoint(press.last);
      task(async () => {
        try {
          await postZoom({ rect: [u0, v0, u1, v1] });
        } catch (err) {
          message(err.message);
        }
        await finishInteraction();
      });
    }
    return true;
  }

  window.zelvaneZoom = {
    setUp: (win) => win.addEventListener('wheel', onWheel, { passive: false }),
    press: pressDown,
    move: pressMove,
    release: pressUp,
    active: () => press.mode !== null || wheel.done !== null || wheel.sending,
  };
})();
