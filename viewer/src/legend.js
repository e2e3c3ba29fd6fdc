// The legend over the view: the title, one switch per region (its colour,
// alpha and facet count), one for the data points, and the PNG button.

function formatNumber(value) {
  return Number(value.toPrecision(4)).toString();
}

function addSwitch(document, list, text, detail, colour, onChange) {
  const row = document.createElement('label');
  row.className = 'quorvel-switch';
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.checked = true;
  box.addEventListener('change', () => onChange(box.checked));
  const swatch = document.createElement('span');
  swatch.className = 'quorvel-swatch';
  swatch.style.background = colour;
  const name = document.createElement('span');
  name.textContent = text;
  row.append(box, swatch, name);
  if (detail) {
    const more = document.createElement('span');
    more.className = 'quorvel-detail';
    more.textContent = detail;
    row.append(more);
  }
  list.appendChild(row);
}

export function buildLegend(document, data, view, render, save, setEqualScales) {
  const legend = document.getElementById('quorvel-legend');
  const title = document.createElement('div');
  title.className = 'quorvel-title';
  title.textContent = data.title || '';
  legend.appendChild(title);

  view.regions.forEach((region, index) => {
    addSwitch(document, legend, region.label, region.detail, region.colour, (on) => {
      view.regions[index].group.visible = on;
      render();
    });
  });
  addSwitch(document, legend, 'data points', String((data.points || []).length / data.dimension), '#333333', (on) => {
    view.points.visible = on;
    render();
  });

  const ranges = document.createElement('div');
  ranges.className = 'quorvel-detail';
  const names = data.columns && data.columns.length === data.dimension ? data.columns : ['x', 'y', 'z'];
  ranges.textContent = names.slice(0, data.dimension).map((name, a) =>
    `${name} ${formatNumber(view.box.min.getComponent(a))} to ${formatNumber(view.box.max.getComponent(a))}`).join(' · ');
  legend.appendChild(ranges);

  // Axes of very different ranges are each scaled to their data; this
  // button switches to one scale on every axis and back.
  if (view.scalable) {
    const scales = document.createElement('button');
    scales.type = 'button';
    scales.id = 'quorvel-scales';
    const name = () => (view.scaled ? 'One scale on every axis' : 'A scale per axis');
    scales.textContent = name();
    scales.addEventListener('click', () => {
      setEqualScales(view.scaled);
      scales.textContent = name();
    });
    legend.appendChild(scales);
  }

  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'quorvel-save';
  button.textContent = 'Save PNG';
  button.addEventListener('click', save);
  legend.appendChild(button);

  const help = document.createElement('div');
  help.className = 'quorvel-detail';
  help.textContent = data.dimension === 2 ? 'drag: pan · wheel: zoom'
    : 'drag: turn · right-drag: pan · wheel: zoom';
  legend.appendChild(help);
}
