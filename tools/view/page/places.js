// Places in the view's page: the gallery and the user's saved places (GET, POST and DELETE
// /api/presets) to go to, "Save place" for the values shown, and "Make video": the
// `zelvane animate` command of the way from the first state to this one (GET /api/animation)
// and its pipe into FFmpeg. Loaded before view.js, whose functions it calls when the page runs.
'use strict';

(() => {
  let places = [];  // the answer's presets: built-in first, then the user's

  async function loadPlaces(select) {
    const res = await request('/api/presets');
    const answer = await res.json();
    places = answer.presets;
    const list = $('place-list');
    list.textContent = '';
    const groups = [['Saved places', true], ['Gallery', false]];
    for (const [label, user] of groups) {
      const group = document.createElement('optgroup');
      group.label = label;
      for (const p of places.filter((q) => q.user === user)) {
        const option = new Option(p.description ? `${p.name}: ${p.description}` : p.name, p.name);
        option.dataset.user = String(p.user);
        group.append(option);
      }
      if (group.children.length) list.append(group);
    }
    if (select) list.value = select;
    $('place-delete').disabled = !chosen()?.user;
    if (answer.errors.length) message(answer.errors.join('; '));
  }

  function chosen() {
    return places.find((p) => p.name === $('place-list').value);
  }

  // Every value back to its registered one, then the place's settings, as one step.
  function goTo(place) {
    return task(async () => {
      const values = {};
      for (const p of valueParams()) values[p.name] = p.default;
      for (const setting of place.settings) {
        const eq = setting.indexOf('=');
        values[setting.slice(0, eq)] = setting.slice(eq + 1);
      }
      try {
        await view.events;
        await postParams(values);
        await commitStep();
        message(`At ${place.name}`);
      } catch (e) {
        message(e.message);
      }
      wantFrame(false);
    });
  }

  function savePlace() {
    return task(async () => {
      const name = $('place-name').value.trim();
      const description = $('place-description').value.trim();
      try {
        await view.events;
        const res = await request('/api/presets', {
          method: 'POST', headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ name, description }),
        });
        const saved = await res.json();
        await loadPlaces(saved.name);
        message(`Saved the place ${saved.name} in '${saved.file}': zelvane render --preset ${saved.name}`);
      } catch (e) {
        message(`Save place: ${e.message}`);
      }
    });
  }

  function deletePlace() {
    const place = chosen();
    if (!place?.user) return undefined;
    if (!window.confirm(`Delete the saved place ${place.name}?`)) return undefined;
    return task(async () => {
      try {
        await request(`/api/presets/${encodeURIComponent(place.name)}`, { method: 'DELETE' });
        await loadPlaces();
        message(`Deleted the place ${place.name}`);
      } catch (e) {
        message(e.message);
      }
    });
  }

  function makeVideo() {
    return task(async () => {
      const seconds = Number($('video-seconds').value);
      const fps = Number($('video-fps').value);
      try {
        await view.events;
        await commitStep();
        const res = await request(`/api/animation?seconds=${seconds}&fps=${fps}`);
        const answer = await res.json();
        $('video-command').value = answer.command;
        $('video-pipe').value = answer.pipe;
        $('video-frames').textContent = `${answer.frames} frames`;
      } catch (e) {
        $('video-command').value = '';
        $('video-pipe').value = '';
        $('video-frames').textContent = e.message;
      }
    });
  }

  function setUp() {
    $('place-save').addEventListener('click', savePlace);
    $('place-go').addEventListener('click', () => {
      const place = chosen();
      if (place) goTo(place);
    });
    $('place-list').addEventListener('change', () => {
      $('place-delete').disabled = !chosen()?.user;
    });
    $('place-delete').addEventListener('click', deletePlace);
    $('make-video').addEventListener('click', () => {
      $('video').showModal();
      makeVideo();
    });
    $('video-update').addEventListener('click', makeVideo);
    $('video-close').addEventListener('click', () => $('video').close());
    task(() => loadPlaces().catch((e) => message(e.message)));
  }

  window.zelvanePlaces = { setUp };
})();
