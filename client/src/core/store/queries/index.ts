// The named reads of the screens; the app layer keeps each one live.
export * from './catalogue';
export * from './customers';
export * from './device';
export * from './driverDay';
export * from './records';
export * from './manager';
