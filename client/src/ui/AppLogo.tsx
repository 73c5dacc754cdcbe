import { useId } from 'react';

/** The product mark: a route drawn from the depot to a pin. */
export function AppLogo({
  size = 36,
  monochrome = false,
  className,
}: {
  size?: number;
  monochrome?: boolean;
  className?: string;
}) {
  const gradientId = `zv_grad_${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  return (
    <svg
      viewBox="0 0 64 64"
      width={size}
      height={size}
      fill="none"
      role="img"
      aria-label="Zelvora"
      {...(className === undefined ? {} : { className })}
    >
      {monochrome ? (
        <rect x="0.75" y="0.75" width="62.5" height="62.5" rx="17.25" fill="#000000" />
      ) : (
        <>
          <defs>
            <linearGradient id={gradientId} x1="0" y1="0" x2="64" y2="64" gradientUnits="userSpaceOnUse">
              <stop offset="0%" stopColor="#0F172A" />
              <stop offset="100%" stopColor="#0D7C66" />
            </linearGradient>
          </defs>
          <rect
            x="0.75"
            y="0.75"
            width="62.5"
            height="62.5"
            rx="17.25"
            fill={`url(#${gradientId})`}
            stroke="rgba(255,255,255,0.16)"
            strokeWidth="1.5"
          />
        </>
      )}
      <path d="M18 22H46" stroke="#FFFFFF" strokeWidth="5.5" strokeLinecap="round" />
      <path
        d="M32 22V38C32 43 28 46 23 46H20"
        stroke="#FFFFFF"
        strokeWidth="5.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
      <circle cx="44" cy="43" r="6.5" fill={monochrome ? '#FFFFFF' : '#F5B800'} />
      <circle cx="44" cy="43" r="2.6" fill={monochrome ? '#000000' : '#0F172A'} />
    </svg>
  );
}
