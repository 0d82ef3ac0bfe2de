// Validates one glTF or GLB file with the Khronos glTF validator and prints
// "errors=N warnings=M infos=K hints=L", then one line per issue reported.
// Exit code 0 when the validator ran, whatever it found; 2 when it could not.
'use strict';
const fs = require('fs');
const path = require('path');

const [, , file, modules] = process.argv;
if (!file || !modules) {
  console.error('usage: node validate_gltf.js FILE NODE_MODULES_FOLDER');
  process.exit(2);
}
const validator = require(path.join(modules, 'gltf-validator'));
const bytes = new Uint8Array(fs.readFileSync(file));
validator
  .validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 50,
    // A GLB of ours carries everything; anything else it asks for is an error.
    externalResourceFunction: (uri) => Promise.reject(new Error('external resource ' + uri)),
  })
  .then((report) => {
    const issues = report.issues;
    console.log(`errors=${issues.numErrors} warnings=${issues.numWarnings} ` +
                `infos=${issues.numInfos} hints=${issues.numHints}`);
    for (const message of issues.messages)
      console.log(`${message.severity} ${message.code} ${message.pointer || ''} ${message.message}`);
  })
  .catch((error) => {
    console.error('validator failed: ' + error);
    process.exit(2);
  });
