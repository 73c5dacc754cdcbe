// The seven-day sales trend as a bar chart (uPlot, drawn on a canvas), read right to left like the
// page: the oldest day at the right, today at the left. The day buttons beneath are the axis and
// the way to read a day's figures, by touch or keyboard.
import { useEffect, useRef } from 'react';
import 'uplot/dist/uPlot.min.css';
import type { TrendDay } from './homeRules';

export interface TrendChartProps {
  days: readonly TrendDay[];
  /** Bar heights in percent of the chart's height. */
  heights: readonly number[];
  selected: number | null;
  onSelect: (index: number) => void;
}

const CHART_HEIGHT = 160;

function cssColour(name: string, fallback: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return value === '' ? fallback : value;
}

export function TrendChart({ days, heights, selected, onSelect }: TrendChartProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const latest = useRef({ onSelect, heights, selected });
  useEffect(() => {
    latest.current = { onSelect, heights, selected };
  });

  useEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    let chart: { destroy: () => void; setSize: (size: { width: number; height: number }) => void } | null =
      null;
    let cancelled = false;
    const observer = new ResizeObserver(() =>
      chart?.setSize({ width: box.clientWidth, height: CHART_HEIGHT }),
    );
    void import('uplot').then(({ default: UPlot }) => {
      if (cancelled) return;
      const brand = cssColour('--zv-brand', '#0d7c66');
      const muted = cssColour('--zv-border-hairline', '#d5ddd7');
      const xs = days.map((_, index) => index);
      const bars = UPlot.paths.bars?.({ size: [0.6, 64], radius: 0.25 });
      const instance = new UPlot(
        {
          width: box.clientWidth,
          height: CHART_HEIGHT,
          legend: { show: false },
          cursor: { drag: { x: false, y: false }, points: { show: false } },
          scales: { x: { time: false, dir: -1, range: [-0.5, days.length - 0.5] }, y: { range: [0, 100] } },
          axes: [{ show: false }, { show: false }],
          series: [
            {},
            {
              stroke: brand,
              fill: brand,
              ...(bars === undefined ? {} : { paths: bars }),
              points: { show: false },
            },
          ],
          hooks: {
            drawClear: [
              (self) => {
                const { ctx } = self;
                ctx.save();
                ctx.strokeStyle = muted;
                ctx.lineWidth = 1;
                const y = self.valToPos(0, 'y', true);
                ctx.beginPath();
                ctx.moveTo(self.bbox.left, y);
                ctx.lineTo(self.bbox.left + self.bbox.width, y);
                ctx.stroke();
                ctx.restore();
              },
            ],
          },
        },
        [xs, [...heights]],
        box,
      );
      instance.over.addEventListener('click', () => {
        const index = instance.cursor.idx;
        if (typeof index === 'number') latest.current.onSelect(index);
      });
      chart = instance;
      observer.observe(box);
    });
    return () => {
      cancelled = true;
      observer.disconnect();
      chart?.destroy();
    };
  }, [days, heights]);

  return (
    <div className="flex flex-col gap-2">
      <div
        ref={boxRef}
        className="zv-trend-chart w-full"
        style={{ height: CHART_HEIGHT }}
        aria-hidden="true"
      />
      <div className="grid grid-cols-7 gap-1" role="group" aria-label="أيام الاتجاه">
        {days.map((day, index) => (
          <button
            key={day.date}
            type="button"
            aria-pressed={selected === index}
            onClick={() => onSelect(index)}
            className={`min-h-11 rounded-lg text-[11px] font-bold ${
              selected === index ? 'bg-brand-soft text-brand-deep' : 'text-ink-muted hover:bg-bg-subtle'
            }`}
          >
            {day.label === 'اليوم' ? (
              day.label
            ) : (
              <span className="zv-num" dir="ltr">
                {day.label}
              </span>
            )}
          </button>
        ))}
      </div>
    </div>
  );
}
