// Runs Khronos' glTF validator over one .gltf or .glb and prints its verdict as one line:
// "errors N warnings N" and then each error's code and place, so that a failing test shows
// what the validator found. Usage: node validate_gltf.js VALIDATOR_FOLDER FILE
const fs = require("fs");
const path = require("path");
const validator = require(process.argv[2]);
const file = process.argv[3];

validator
    .validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 50,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                fs.readFile(path.join(path.dirname(file), decodeURIComponent(uri)), (err, data) =>
                    err ? reject(err.toString()) : resolve(new Uint8Array(data)));
            }),
    })
    .then((report) => {
        const issues = report.issues;
        let line = `errors ${issues.numErrors} warnings ${issues.numWarnings}`;
        for (const message of issues.messages)
            if (message.severity === 0)
                line += ` | ${message.code} ${message.pointer || ""} ${message.message}`;
        console.log(line);
    })
    .catch((error) => {
        console.log(`validator failed: ${error}`);
        process.exit(1);
    });
