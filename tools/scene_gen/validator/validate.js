// Validates one glTF or .glb file with the Khronos glTF validator and prints
// its report as JSON on stdout. Exit status: 0 when the file was read
// (whatever the report says), 1 when it could not be.
// With --version, prints the validator's version: the check that it runs.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

const path = process.argv[2];
if (!path) {
  console.error('usage: node validate.js FILE | node validate.js --version');
  process.exit(1);
}
if (path === '--version') {
  console.log(validator.version());
  process.exit(0);
}
let bytes;
try {
  bytes = new Uint8Array(fs.readFileSync(path));
} catch (e) {
  console.error(`cannot read ${path}: ${e.message}`);
  process.exit(1);
}
validator
  .validateBytes(bytes, { maxIssues: 0, writeTimestamp: false })
  .then((report) => console.log(JSON.stringify(report, null, 2)))
  .catch((e) => {
    console.error(`validation failed: ${e}`);
    process.exit(1);
  });
