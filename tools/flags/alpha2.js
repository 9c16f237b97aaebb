// Prints "key<TAB>alpha-2" for every row of the country table, so the flag
// renderer needs no code table of its own.
'use strict';
const fs = require('fs');
const path = require('path');
const countries = require('i18n-iso-countries');

// Codes the table uses that are not ISO alpha-3, mapped straight to the
// alpha-2 name of the flag-icons file.
const SPECIAL = { HKJ: 'jo', UNK: 'xk', TMP: 'tl', RSM: 'sm', WAL: 'sl' };

const table = process.argv[2];
const rows = fs.readFileSync(table, 'utf8').split('\n').slice(1).filter((l) => l.length > 0);
const flagDir = path.join(__dirname, 'node_modules', 'flag-icons', 'flags', '4x3');
let failed = false;
for (const row of rows) {
  const [key, code] = row.split('\t');
  const a2 = SPECIAL[code] || (countries.alpha3ToAlpha2(code) || '').toLowerCase();
  if (!a2 || !fs.existsSync(path.join(flagDir, `${a2}.svg`))) {
    process.stderr.write(`no flag for ${key} (${code})\n`);
    failed = true;
    continue;
  }
  process.stdout.write(`${key}\t${a2}\n`);
}
process.exit(failed ? 1 : 0);
