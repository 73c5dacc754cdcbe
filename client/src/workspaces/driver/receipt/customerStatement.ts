// The statement shares its chat link with the receipt in app/receipt; this name stays for the driver's screens.
export * from '../../../app/receipt/customerStatement';
