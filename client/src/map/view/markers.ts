// The HTML markers over the map: the user's position with its heading cone, and the grey ghost
// at a moved shop's old place.
const SVG = 'http://www.w3.org/2000/svg';

function svgElement<K extends keyof SVGElementTagNameMap>(name: K, attributes: Record<string, string>) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

/** A 40 × 40 px drawing centred on the position; the cone shows only with a known heading. */
export function createUserMarkerElement(): {
  element: HTMLElement;
  setHeading: (deg: number | null) => void;
} {
  const element = document.createElement('div');
  element.className = 'zv-user-marker';
  element.setAttribute('aria-hidden', 'true');
  element.style.width = '40px';
  element.style.height = '40px';
  element.style.pointerEvents = 'none';
  const svg = svgElement('svg', { width: '40', height: '40', viewBox: '0 0 40 40' });
  const cone = svgElement('path', { d: 'M20 20 L11 1 A20 20 0 0 1 29 1 Z', fill: 'rgba(37, 99, 235, 0.32)' });
  svg.append(
    cone,
    svgElement('circle', { cx: '20', cy: '20', r: '13', fill: 'rgba(37, 99, 235, 0.18)' }),
    svgElement('circle', {
      cx: '20',
      cy: '20',
      r: '7.5',
      fill: '#2563EB',
      stroke: '#FFFFFF',
      'stroke-width': '2.75',
    }),
  );
  element.append(svg);
  return {
    element,
    setHeading: (deg) => {
      cone.style.display = deg === null ? 'none' : '';
    },
  };
}

export function createGhostMarkerElement(label?: string): HTMLElement {
  const element = document.createElement('div');
  element.className = 'zv-ghost-marker';
  if (label) element.title = label;
  Object.assign(element.style, {
    width: '18px',
    height: '18px',
    borderRadius: '9999px',
    background: 'rgba(100, 116, 139, 0.58)',
    border: '2px dashed #FFFFFF',
    boxSizing: 'border-box',
    pointerEvents: 'none',
  });
  return element;
}
