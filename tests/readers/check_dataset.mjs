// Reads a dataset that `tezconv sync` made, over logs of three devices, with two readers no one
// here wrote: DuckDB with hive_partitioning and polars. The samples are one table whose columns
// are the same in every file, the partitions are columns, each log's figures in channels.parquet
// are those of its samples, logs.parquet has a row a log; and the SQL recipes of docs/dataset.md
// run over it.
//
// Usage: node check_dataset.mjs TEZCONV MAKE_SAMPLE_LOG DOCS_DATASET_MD
import { execFileSync, spawnSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

import { DuckDBInstance } from '@duckdb/node-api'
import pl from 'nodejs-polars'

const [program, makeLog, page] = process.argv.slice(2)
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tezconv-dataset-'))
let failures = 0
function check(condition, message) {
  if (!condition) {
    failures += 1
    console.error(`FAIL ${message}`)
  }
}

const logs = path.join(scratch, 'logs')
fs.mkdirSync(logs)
const made = [
  ['vemo10_20140302103951.txt', ['--module', '10', '--seed', '1']],
  ['vemo10_20140303103951.txt', ['--module', '10', '--seed', '2']],
  ['vemo20_20140302120000.txt', ['--module', '20', '--seed', '3', '--dead', '0:3']],
  ['vemo30_spare.txt', ['--module', '30', '--seed', '4', '--over', '1:5']],
  // device=7, not device=07: DuckDB reads a leading zero as a string.
  ['vemo07_20140304101010.txt', ['--module', '7', '--seed', '5']],
]
for (const [name, options] of made) {
  execFileSync(makeLog, [...options, '--name', path.join(logs, name)])
}
// A log cut short long ago: a failure, not a log still being written.
const short = path.join(logs, 'vemo11_20140303000000.txt')
fs.writeFileSync(short, fs.readFileSync(path.join(logs, made[0][0])).subarray(0, 1000))
fs.utimesSync(short, new Date(Date.now() - 3600e3), new Date(Date.now() - 3600e3))
const converted = made.map(([name]) => name)

// The recipes' /data is the scratch folder.
const text = fs.readFileSync(page, 'utf8')
const inScratch = t => t.replace(/(^|[\s'"])\/data\//g, `$1${scratch}/`)
const shown = value => JSON.stringify(value, (_, v) => (typeof v === 'bigint' ? v.toString() : v))
function blocks(kind) {
  const pattern = new RegExp(`<!-- begin ${kind} ([\\w-]+) -->\\n\`\`\`\\w+\\n([\\s\\S]*?)\`\`\`\\n<!-- end ${kind} \\1 -->`, 'g')
  return [...text.matchAll(pattern)].map(m => [m[1], inScratch(m[2])])
}
const command = /<!-- begin dataset-command -->\n```sh\n([\s\S]*?)```/.exec(text)
check(command !== null, 'docs/dataset.md has no dataset-command block')
const words = inScratch(command[1].trim()).split(/\s+/)
check(words[0] === 'tezconv', `the command is not tezconv's: ${words[0]}`)
for (const [run, status] of [['first', 1], ['second', 0]]) {
  const result = spawnSync(program, words.slice(1), { encoding: 'utf8' })
  check(result.status === status, `the ${run} sync exited ${result.status}: ${result.stderr}`)
}

const dataset = path.join(scratch, 'dataset')
const glob = `${dataset}/data/**/*.parquet`
const instance = await DuckDBInstance.create(':memory:')
const duck = await instance.connect()
async function rows(sql) {
  return (await duck.runAndReadAll(sql)).getRowObjects()
}
const samples = `read_parquet('${glob}', hive_partitioning = true)`

// One table, the same columns in every file, the partitions last.
const channels = []
for (const m of [0, 1]) for (let c = 0; c < 12; c++) channels.push(`m${m}_ch${c}`)
const described = (await rows(`DESCRIBE SELECT * FROM ${samples}`)).map(r => r.column_name)
check(JSON.stringify(described.slice(0, -2)) === JSON.stringify(['log', 'sample', 'time_s', 'time', ...channels]) &&
  JSON.stringify(described.slice(-2).sort()) === JSON.stringify(['date', 'device']), `the table's columns: ${described}`)
const perLog = await rows(`SELECT log, any_value(device) AS device, any_value(date)::VARCHAR AS date,
  count(*) AS n, min(sample) AS first, max(sample) AS last FROM ${samples} GROUP BY log ORDER BY log`)
check(JSON.stringify(perLog.map(r => r.log)) === JSON.stringify([...converted].sort()), `logs: ${perLog.map(r => r.log)}`)
for (const r of perLog) {
  check(Number(r.n) === 60000 && Number(r.first) === 0 && Number(r.last) === 59999, `${r.log}: ${r.n} rows`)
  check(Number(r.device) === Number(r.log.slice(4, 6)), `${r.log}: device ${r.device}`)
  const date = /_(\d{4})(\d{2})(\d{2})/.exec(r.log)
  check(r.date === (date ? `${date[1]}-${date[2]}-${date[3]}` : null), `${r.log}: date ${r.date}`)
}
const completes = await rows(`SELECT decode(value) AS v, count(*) AS n FROM parquet_kv_metadata('${glob}')
  WHERE decode(key) = 'tezconv.complete' GROUP BY ALL`)
check(completes.length === 1 && completes[0].v === 'true' && Number(completes[0].n) === converted.length,
  `whole logs' files say complete: ${shown(completes)}`)
const [types] = await rows(`SELECT typeof(device) AS device, typeof(date) AS date, typeof(time) AS time FROM ${samples} LIMIT 1`)
check(types.device.includes('INT') && types.date === 'DATE' && types.time.startsWith('TIMESTAMP'),
  `partition and time types: ${shown(types)}`)

// channels.parquet: the figures of each log's samples.
const figures = await rows(`SELECT * FROM '${dataset}/channels.parquet' ORDER BY log, module, channel`)
check(figures.length === converted.length * 24, `channels.parquet has ${figures.length} rows`)
for (const [k, name] of channels.entries()) {
  const measured = await rows(`SELECT log, min(${name}) AS lo, max(${name}) AS hi, avg(${name}) AS mean,
    count(DISTINCT ${name}) AS values FROM ${samples} GROUP BY log ORDER BY log`)
  for (const m of measured) {
    const f = figures.find(x => x.log === m.log && x.module === Math.floor(k / 12) && x.channel === k % 12)
    if (!f) { check(false, `no figures of ${m.log} ${name}`); continue }
    check(Math.abs(f.min - m.lo) < 1e-4 && Math.abs(f.max - m.hi) < 1e-4, `${m.log} ${name}: min/max ${f.min}/${f.max} vs ${m.lo}/${m.hi}`)
    check(Math.abs(f.mean - m.mean) < 1e-6 * Math.max(1, Math.abs(m.mean)), `${m.log} ${name}: mean ${f.mean} vs ${m.mean}`)
    check(f.constant === (Number(m.values) === 1), `${m.log} ${name}: constant ${f.constant}`)
    check(f.module_id === Number(m.log.slice(4, 6)) + f.module && f.device === Number(m.log.slice(4, 6)), `${m.log} ${name}: ids`)
  }
}
const over = figures.filter(f => Number(f.above_4095) > 0).map(f => `${f.log}:${f.module}:${f.channel}`)
check(JSON.stringify(over) === JSON.stringify(['vemo30_spare.txt:1:5']), `counts above 4,095: ${over}`)

// logs.parquet: a row a log, the short one failed, each converted one naming its file.
const catalog = await rows(`SELECT * FROM '${dataset}/logs.parquet' ORDER BY log`)
check(catalog.length === converted.length + 1, `logs.parquet has ${catalog.length} rows`)
for (const r of catalog) {
  const isShort = r.log === path.basename(short)
  check(r.status === (isShort ? 'failed' : 'converted'), `${r.log}: status ${r.status}`)
  check(r.path === path.join(logs, r.log), `${r.log}: path ${r.path}`)
  check(Number(r.bytes) === (isShort ? 1000 : 2880000) && r.complete === !isShort, `${r.log}: bytes ${r.bytes}`)
  if (isShort) {
    check(r.reason === 'its size is 1,000 bytes, not 2,880,000' && r.file === null, `${r.log}: ${r.reason}, ${r.file}`)
    continue
  }
  check(r.reason === null && r.samples === 60000, `${r.log}: reason ${r.reason}, ${r.samples} samples`)
  const [inFile] = await rows(`SELECT DISTINCT log FROM read_parquet('${dataset}/${r.file}')`)
  check(inFile && inFile.log === r.log, `${r.log}: its file ${r.file} holds ${inFile && inFile.log}`)
  const date = /_(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})/.exec(r.log)
  check(String(r.start) === (date ? `${date[1]}-${date[2]}-${date[3]} ${date[4]}:${date[5]}:${date[6]}` : 'null'), `${r.log}: start ${r.start}`)
  const stat = fs.statSync(r.path)
  check(Math.abs(Number(r.mtime.micros) / 1000 - stat.mtimeMs) < 1, `${r.log}: mtime ${r.mtime} vs ${stat.mtime.toISOString()}`)
}

// polars, the other reader: the same table through its own hive partitioning.
const frame = await pl.scanParquet(glob, { hivePartitioning: true }).collect()
check(frame.height === converted.length * 60000, `polars: ${frame.height} rows`)
check(frame.columns.includes('device') && frame.columns.includes('date') && frame.columns.includes('m1_ch11'), `polars columns: ${frame.columns}`)
const polarsSums = frame.groupBy('device').agg(pl.col('m0_ch3').sum().alias('s')).sort('device').toRecords()
const duckSums = await rows(`SELECT device, sum(m0_ch3) AS s FROM ${samples} GROUP BY device ORDER BY device`)
check(polarsSums.length === duckSums.length, `polars devices: ${shown(polarsSums)}`)
for (const [k, d] of duckSums.entries()) {
  const p = polarsSums[k] || {}
  check(Number(p.device) === Number(d.device) && Math.abs(p.s - d.s) <= 1e-6 * Math.max(1, Math.abs(d.s)), `device ${d.device}: polars ${p.s}, DuckDB ${d.s}`)
}
const logNames = [...new Set(frame.getColumn('log').toArray())].sort()
check(JSON.stringify(logNames) === JSON.stringify([...converted].sort()), `polars logs: ${logNames}`)

// The page's recipes run and find what they look for.
const recipes = blocks('dataset-sql')
check(recipes.length >= 4, `docs/dataset.md has ${recipes.length} SQL recipes`)
for (const [name, sql] of recipes) {
  try {
    const found = await rows(sql)
    check(found.length > 0, `recipe ${name} found nothing`)
    if (name === 'dead-channels') {
      // The sample log's constant channels too, and the dead one made here.
      check(found.every(r => r.log === made[2][0]) &&
        found.some(r => r.module_id === 20 && r.channel === 3 && r.min === 0), `recipe ${name}: ${shown(found)}`)
    }
    if (name === 'failures') {
      check(found.length === 1 && found[0].log === path.basename(short), `recipe ${name}: ${shown(found)}`)
    }
  } catch (error) {
    check(false, `recipe ${name}: ${error.message}`)
  }
}

// A log whose name is not UTF-8 leaves every file readable: a reader refuses a whole glob, or a
// whole catalog, over one such name.
const oddLogs = path.join(scratch, 'odd-logs')
fs.mkdirSync(oddLogs)
const oddName = Buffer.concat([Buffer.from(`${oddLogs}/vemo10_20140302103951`), Buffer.from([0xff]), Buffer.from('.txt')])
fs.copyFileSync(path.join(logs, made[0][0]), oddName)
const odd = path.join(scratch, 'odd')
const oddRun = spawnSync(program, ['sync', oddLogs, '-o', odd], { encoding: 'utf8' })
check(oddRun.status === 0, `the sync of a name not UTF-8 exited ${oddRun.status}: ${oddRun.stderr}`)
try {
  const oddRows = await rows(`SELECT log, count(*) AS n FROM read_parquet('${odd}/data/**/*.parquet', hive_partitioning = true) GROUP BY log`)
  const oddCatalog = await rows(`SELECT l.log, l.file, count(*) AS n FROM '${odd}/logs.parquet' l JOIN '${odd}/channels.parquet' c USING (log) GROUP BY ALL`)
  const replaced = 'vemo10_20140302103951\ufffd.txt'
  check(oddRows.length === 1 && oddRows[0].log === replaced && Number(oddRows[0].n) === 60000, `a name not UTF-8: ${shown(oddRows)}`)
  check(oddCatalog.length === 1 && oddCatalog[0].log === replaced && Number(oddCatalog[0].n) === 24 &&
    fs.existsSync(path.join(odd, oddCatalog[0].file)), `a name not UTF-8 in the catalog: ${shown(oddCatalog)}`)
} catch (error) {
  check(false, `a name not UTF-8: ${error.message}`)
}

fs.rmSync(scratch, { recursive: true, force: true })
if (failures === 0) console.log('DuckDB and polars read the dataset as one table, its catalog as its samples')
process.exit(failures === 0 ? 0 : 1)
