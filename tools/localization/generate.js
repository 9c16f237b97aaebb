'use strict';
// Builds assets/localization/zelv_loc_*.txt from CLDR, countries-list and the
// reviewed tables in data/. Run through ./generate; `--table` prints every
// name and capital side by side for proofreading instead of writing files.

const fs = require('fs');
const path = require('path');

const here = __dirname;
const repo = path.resolve(here, '..', '..');
const modules = path.join(here, 'node_modules');
const zoneTabPath = '/usr/share/zoneinfo/zone.tab';

const languages = [
    {cldr: 'en', suffix: 'EN'},
    {cldr: 'fi', suffix: 'FI'},
    {cldr: 'sv', suffix: 'SE'},
    {cldr: 'nb', suffix: 'NO'},
    {cldr: 'da', suffix: 'DK'},
    {cldr: 'fr', suffix: 'FR'},
];
const menuKeys = [
    'PLAY_BUTTON', 'OPTIONS_BUTTON', 'BACK_BUTTON', 'CONTINENT_NA', 'CONTINENT_EU',
    'CONTINENT_AS', 'CONTINENT_SA', 'CONTINENT_AF', 'CONTINENT_OC', 'TRIVIA_COUNTRY',
    'TRIVIA_CAPITAL',
];
// The table's own codes for these five differ from ISO alpha-3.
const alpha2ForSpecialCode = {HKJ: 'JO', UNK: 'XK', TMP: 'TL', RSM: 'SM', WAL: 'SL'};

function fail(message) {
    console.error('generate: ' + message);
    process.exit(1);
}

function readJson(relative) {
    return JSON.parse(fs.readFileSync(path.join(modules, relative), 'utf8'));
}

// Tab-separated with a header; lines starting with '#' are comments.
function readTsv(file) {
    const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l !== '' && !l.startsWith('#'));
    const header = lines[0].split('\t');
    return lines.slice(1).map((line, i) => {
        const cells = line.split('\t');
        if (cells.length !== header.length) fail(`${file}:${i + 2}: expected ${header.length} cells`);
        return Object.fromEntries(header.map((h, j) => [h, cells[j]]));
    });
}

const countries = readTsv(path.join(repo, 'tools', 'data', 'countries.tsv'));
const zoneRows = readTsv(path.join(here, 'data', 'capital_zones.tsv'));
const handwritten = readTsv(path.join(here, 'data', 'capitals_handwritten.tsv'));
const overrideRows = readTsv(path.join(here, 'data', 'overrides.tsv'));
const menuRows = readTsv(path.join(here, 'data', 'menu_texts.tsv'));

const alpha3to2 = readJson('countries-list/minimal/countries.3to2.min.json');
const countryList = readJson('countries-list/countries.min.json');

// tzdata names some zones differently from CLDR (Europe/Kyiv is CLDR's
// Europe/Kiev); the first alias of a bcp47 entry is the CLDR id.
const cldrZoneId = {};
for (const entry of Object.values(readJson('cldr-bcp47/bcp47/timezone.json').keyword.u.tz)) {
    if (!entry || typeof entry._alias !== 'string') continue;
    const aliases = entry._alias.split(' ');
    for (const alias of aliases) cldrZoneId[alias] = aliases[0];
}

const zoneTab = new Map();
for (const line of fs.readFileSync(zoneTabPath, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [alpha2, , zone] = line.split('\t');
    zoneTab.set(zone, alpha2);
}

const overrides = new Map();
const unusedOverrides = new Set();
for (const row of overrideRows) {
    const id = `${row.lang}|${row.key}|${row.field}`;
    if (overrides.has(id)) fail(`override ${id} given twice`);
    if (!['name', 'capital'].includes(row.field)) fail(`override ${id}: unknown field`);
    overrides.set(id, row.value);
    unusedOverrides.add(id);
}
function takeOverride(lang, key, field) {
    const id = `${lang}|${key}|${field}`;
    unusedOverrides.delete(id);
    return overrides.get(id);
}

const zoneByKey = new Map(zoneRows.map((r) => [r.key, r]));
const handwrittenByKey = new Map(handwritten.map((r) => [r.key, r]));
if (zoneRows.length !== countries.length) fail('capital_zones.tsv must list every country once');

function cldrTerritories(lang) {
    return readJson(`cldr-localenames-full/main/${lang}/territories.json`).main[lang].localeDisplayNames
        .territories;
}
function cldrExemplarCity(zones, zone) {
    let node = zones;
    for (const part of cldrZoneId[zone].split('/')) node = node && node[part];
    return node && node.exemplarCity;
}

function tidy(text) {
    return text.replace(/\u2019/g, "'");
}

function checkField(where, text) {
    if (text === undefined || text === '') fail(`${where}: empty`);
    if (/[;\r\n&]/.test(text)) fail(`${where}: contains ';', '&' or a line break: ${text}`);
    if (text !== text.trim()) fail(`${where}: surrounding space: "${text}"`);
}

// Per language: rows of {key, code, name, capital, nameSource, capitalSource}.
const tables = {};
for (const {cldr: lang} of languages) {
    const territories = cldrTerritories(lang);
    const zones = readJson(`cldr-dates-full/main/${lang}/timeZoneNames.json`).main[lang].dates
        .timeZoneNames.zone;
    const rows = [];
    for (const {key, code} of countries) {
        const alpha2 = alpha2ForSpecialCode[code] || alpha3to2[code];
        if (!alpha2 || !territories[alpha2]) fail(`${key}: no CLDR territory for ${code}`);
        const zoneRow = zoneByKey.get(key);
        if (!zoneRow) fail(`${key}: missing from capital_zones.tsv`);

        const cldrName = tidy(territories[alpha2]);
        const nameOverride = takeOverride(lang, key, 'name');
        if (nameOverride === cldrName) fail(`${lang} ${key}: name override repeats CLDR`);
        const name = nameOverride ?? cldrName;

        let capital;
        let capitalSource;
        const capitalOverride = takeOverride(lang, key, 'capital');
        if (lang === 'en') {
            const listed = countryList[alpha2] && countryList[alpha2].capital;
            if (!listed) fail(`${key}: no capital in countries-list`);
            if (capitalOverride === listed) fail(`${key}: English capital override repeats countries-list`);
            capital = capitalOverride ?? listed;
            capitalSource = capitalOverride ? 'decided' : 'countries-list';
            if (capital !== zoneRow.capital_en)
                fail(`${key}: capital_zones.tsv says ${zoneRow.capital_en}, English capital is ${capital}`);
        } else if (zoneRow.zone === '') {
            const hand = handwrittenByKey.get(key);
            if (!hand || !hand[lang]) fail(`${key}: no zone, so capitals_handwritten.tsv needs ${lang}`);
            if (capitalOverride) fail(`${lang} ${key}: hand-written capital also has an override`);
            capital = hand[lang];
            capitalSource = 'hand';
        } else {
            if (handwrittenByKey.has(key)) fail(`${key}: has a zone and a hand-written capital`);
            const city = cldrExemplarCity(zones, zoneRow.zone);
            const fallback = zoneByKey.get(key).capital_en;
            const cldrCity = city === undefined ? undefined : tidy(city);
            if (capitalOverride !== undefined && capitalOverride === (cldrCity ?? fallback))
                fail(`${lang} ${key}: capital override changes nothing`);
            capital = capitalOverride ?? cldrCity ?? fallback;
            capitalSource = capitalOverride ? 'override' : cldrCity ? 'cldr' : 'english';
        }
        if (zoneRow.zone !== '') {
            if (zoneTab.get(zoneRow.zone) !== alpha2) fail(`${key}: ${zoneRow.zone} is not a zone of ${alpha2}`);
            if (!cldrZoneId[zoneRow.zone]) fail(`${key}: ${zoneRow.zone} unknown to CLDR`);
        }
        checkField(`${lang} ${code} name`, name);
        checkField(`${lang} ${code} capital`, capital);
        if (!/^\p{Lu}/u.test(name)) fail(`${lang} ${code}: name must start with a capital letter`);
        rows.push({key, code, name, capital, nameSource: nameOverride ? 'override' : 'cldr', capitalSource});
    }
    tables[lang] = rows;
}
if (unusedOverrides.size) fail('overrides that match no country: ' + [...unusedOverrides].join(', '));

if (menuRows.map((r) => r.key).join() !== menuKeys.join()) fail('menu_texts.tsv must list the menu keys in order');

if (process.argv.includes('--table')) {
    const pad = (s, n) => s + ' '.repeat(Math.max(0, n - [...s].length));
    for (const field of ['name', 'capital']) {
        console.log(`\n${field.toUpperCase()}S  (* = override or hand-written, ~ = English spelling kept)`);
        for (let i = 0; i < countries.length; i++) {
            const cells = languages.map(({cldr}) => {
                const row = tables[cldr][i];
                const source = field === 'name' ? row.nameSource : row.capitalSource;
                const mark = ['override', 'hand', 'decided'].includes(source) ? '*' : source === 'english' ? '~' : ' ';
                return pad(mark + row[field], 30);
            });
            console.log(pad(countries[i].code, 4) + cells.join(''));
        }
    }
    process.exit(0);
}

const outDir = path.join(repo, 'assets', 'localization');
fs.mkdirSync(outDir, {recursive: true});
const codes = new Set();
for (const {cldr: lang, suffix} of languages) {
    const lines = ['KEY;Text;Capital'];
    const rows = [...tables[lang]].sort((a, b) => (a.code < b.code ? -1 : a.code > b.code ? 1 : 0));
    for (const row of rows) {
        if (codes.size < countries.length) codes.add(row.code);
        lines.push(`${row.code};${row.name};${row.capital}`);
    }
    for (const menu of menuRows) {
        checkField(`${lang} ${menu.key}`, menu[lang]);
        lines.push(`${menu.key};${menu[lang]};${menu[lang]}`);
    }
    const file = path.join(outDir, `zelv_loc_${suffix}.txt`);
    fs.writeFileSync(file, lines.join('\n') + '\n');
    console.log(`wrote ${path.relative(repo, file)} (${lines.length - 1} entries)`);
}
if (codes.size !== countries.length) fail('country codes are not unique');
