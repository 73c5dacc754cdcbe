// The fault suite follows the client's lint rules (and is type-checked with its tsconfig).
export { default } from '../../client/eslint.config.js';
