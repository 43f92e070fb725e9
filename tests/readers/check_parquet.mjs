// Reads back the Parquet files of logs of every kind with four readers no one here wrote, DuckDB,
// hyparquet, polars and arrow-rs (its parquet crate built to WebAssembly), and checks every value, the schema, codecs, statistics and metadata against values
// made here: counts from the log's bytes, floats from the test support's own computation (the
// bits of each count's float, from expected_floats), times in BigInt arithmetic. A log is a path,
// or { path: Buffer, name } for a name that is not UTF-8 (name: as the metadata must show it).
//
// Usage: node check_parquet.mjs TEZCONV EXPECTED_FLOATS convert
//   each call is TEZCONV convert -q -f parquet --partial -o DIR [options] LOG...
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

import { DuckDBInstance } from '@duckdb/node-api'
import { asyncBufferFromFile, parquetMetadataAsync, parquetRead } from 'hyparquet'
import { compressors } from 'hyparquet-compressors'
import pl from 'nodejs-polars'
import * as arrowRs from 'parquet-wasm/node'
import { tableFromIPC } from 'apache-arrow'

const [program, expectedFloats, mode] = process.argv.slice(2)
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tezconv-parquet-'))
let failures = 0

function fail(message) {
  failures += 1
  if (failures <= 40) console.error(`FAIL ${message}`)
}

function check(condition, message) {
  if (!condition) fail(message)
}

// The float of every count, as the test support computes it.
const floatBits = new Uint32Array(
  execFileSync(expectedFloats, { maxBuffer: 1 << 24 }).toString().trim().split('\n').map(h => parseInt(h, 16)))
const floats = new Float32Array(floatBits.buffer)

// Logs: name -> samples (a whole number of records, maybe plus a partial one) and a count function.
const SAMPLES = 60000
function makeLog(name, samples, count, extraBytes = 0) {
  const bytes = Buffer.alloc(samples * 48 + extraBytes)
  for (let s = 0; s < samples; s++) {
    for (let v = 0; v < 24; v++) bytes.writeUInt16LE(count(s, v), 2 * (24 * s + v))
  }
  const file = typeof name === 'string' ? path.join(scratch, 'logs', name)
    : Buffer.concat([Buffer.from(path.join(scratch, 'logs') + '/'), name.bytes])
  fs.writeFileSync(file, bytes)
  return typeof name === 'string' ? file : { path: file, name: name.shown }
}
const logPath = log => (typeof log === 'string' ? log : log.path)
const logName = log => (typeof log === 'string' ? path.basename(log) : log.name)
fs.mkdirSync(path.join(scratch, 'logs'))
let state = 2463534242
function xorshift() {
  state ^= state << 13; state >>>= 0
  state ^= state >>> 17
  state ^= state << 5; state >>>= 0
  return state
}
const logs = {
  random: makeLog('vemo00_20140302103951.txt', SAMPLES, () => xorshift() % 4096),
  short: makeLog('vemo07_20140302110000.txt', 1000, () => xorshift() % 4096, 30),
  wide: makeLog('vemo03_20140302120000.txt', SAMPLES, () => xorshift() % 65536),
  every: makeLog('vemo01_20140302130000.txt', SAMPLES, (s, v) => (24 * s + v) % 65536),
  constant: makeLog('vemo05_20140302140000.txt', SAMPLES, () => 2048),
  twoCounts: makeLog('vemo06_20140302150000.txt', SAMPLES, (s, v) => (s + v) % 2 ? 4095 : 0),
  noStart: makeLog('vemo00_unnamed.txt', 500, (s, v) => (s * 7 + v) % 4096),
  // 2262-04-11T23:47:16 plus more than 0.854775807 s is past 64 bits of nanoseconds.
  lastYear: makeLog('vemo00_22620411234716.txt', 2000, (s, v) => (s + v) % 4096),
  minusId: makeLog('vemo-1_20140302160000.txt', 100, (s, v) => (s + v) % 4096),
  // One sample more than a whole log: its first 60,000, not complete.
  over: makeLog('vemo02_20140302170000.txt', SAMPLES + 1, (s, v) => (s * 3 + v) % 4096),
  // Before 1677-09-21 00:12:43.145224192 no nanosecond fits 64 bits: rows 1,146 on have one.
  firstYear: makeLog('vemo00_16770921001242.txt', 3000, (s, v) => (s + 2 * v) % 4096),
  // A byte that is no UTF-8 and a sequence cut short: one U+FFFD each, as info --json shows them.
  notUtf8: makeLog({ bytes: Buffer.from('vemo04_20140302180000_\xff_\xe2\x82A.txt', 'latin1'),
    shown: 'vemo04_20140302180000_\ufffd_\ufffdA.txt' }, 200, (s, v) => (s + v) % 4096),
}

function logCounts(log) {
  const bytes = fs.readFileSync(logPath(log))
  const samples = Math.floor(Math.min(bytes.length, SAMPLES * 48) / 48)
  return { bytes, samples, complete: bytes.length === SAMPLES * 48 }
}

// What the log's name says, read here on its own: "vemo" + a %2d id, "_" and 14 digits.
function nameFacts(name) {
  const id = name.match(/^vemo\s*([+-]?\d{1,2}|[+-]?\d(?=\D))/)
  let first = id ? ((Number(id[1]) % 65536) + 65536) % 65536 : 0
  const start = name.match(/^vemo[^_]{0,2}_(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(?!\d)/)
  let startText = null
  let startNs = null
  if (start) {
    const [, y, mo, d, h, mi, s] = start
    startText = `${y}-${mo}-${d}T${h}:${mi}:${s}`
    startNs = BigInt(Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s))) * 1000000n
  }
  return { first, startText, startNs }
}

// rate text -> [numerator, denominator] exactly, as BigInts.
function rateFraction(text) {
  const m = text.match(/^\+?(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/)
  let numerator = BigInt((m[1] || '') + (m[2] || '') || '0')
  let denominator = 10n ** BigInt((m[2] || '').length)
  const exponent = Number(m[3] || 0)
  if (exponent >= 0) numerator *= 10n ** BigInt(exponent)
  else denominator *= 10n ** BigInt(-exponent)
  return [numerator, denominator]
}

const INT64_MAX = (1n << 63n) - 1n
const INT64_MIN = -(1n << 63n)
// --time-unit: ticks a second.
const unitOf = options => (options.timeUnit === 'ns' ? 1000000000n : 1000000n)

// The columns a file of `log` must have under `options`, each { name, values(sample) }.
function expectedColumns(logFile, options) {
  const { bytes, samples } = logCounts(logFile)
  const facts = nameFacts(logName(logFile))
  const columns = [{ name: 'sample', kind: 'int32', value: s => s }]
  if (options.rate) {
    const rate = Number(options.rate)
    const [n, d] = rateFraction(options.rate)
    columns.push({ name: 'time_s', kind: 'double', value: s => s / rate })
    columns.push({
      name: 'time', kind: 'time', value: s => {
        if (facts.startNs === null) return null
        // The exact instant, cut to the unit.
        const unit = unitOf(options)
        const time = facts.startNs * unit / 1000000000n + BigInt(s) * unit * d / n
        return time > INT64_MAX || time < INT64_MIN ? null : time
      },
    })
  }
  const positions = options.module === undefined ? [0, 1] : [options.module]
  const channels = options.channel === undefined ? [...Array(12).keys()] : [options.channel]
  for (const position of positions) {
    for (const channel of channels) {
      const count = s => bytes.readUInt16LE(2 * (24 * s + 12 * position + channel))
      columns.push({
        name: `module${facts.first + position}_ch${channel}`,
        kind: options.raw ? 'count' : 'float',
        value: options.raw ? count : s => floats[count(s)],
      })
    }
  }
  return { columns, samples, facts }
}

function same(kind, got, want) {
  if (want === null) return got === null || got === undefined
  if (kind === 'time') return typeof got === 'bigint' && got === want
  return got === want
}

const instance = await DuckDBInstance.create(':memory:')
const duck = await instance.connect()
async function query(sql) {
  return (await duck.runAndReadAll(sql)).getRowObjects()
}
const quoted = text => `'${text.replaceAll("'", "''")}'`

const codecNames = { zstd: 'ZSTD', snappy: 'SNAPPY', gzip: 'GZIP', none: 'UNCOMPRESSED' }

async function checkFile(file, logFile, options) {
  const label = `${logName(logFile)} (${JSON.stringify(options)})`
  const { columns, samples, facts } = expectedColumns(logFile, options)
  const { complete } = logCounts(logFile)
  const wanted = columns.map(c => ({ ...c, values: Array.from({ length: samples }, (_, s) => c.value(s)) }))

  // DuckDB: every value.
  const result = await duck.runAndReadAll(`SELECT * FROM read_parquet(${quoted(file)})`)
  const got = result.getColumnsObject()
  check(JSON.stringify(Object.keys(got)) === JSON.stringify(columns.map(c => c.name)), `${label}: DuckDB columns ${Object.keys(got)}`)
  for (const c of wanted) {
    const values = got[c.name] || []
    check(values.length === samples, `${label}: DuckDB ${c.name} has ${values.length} rows, not ${samples}`)
    for (let s = 0; s < samples; s++) {
      let v = values[s]
      if (c.kind === 'time' && v !== null && v !== undefined) v = options.timeUnit === 'ns' ? v.nanos : v.micros
      if (!same(c.kind, v, c.values[s])) {
        fail(`${label}: DuckDB ${c.name}[${s}] = ${v}, not ${c.values[s]}`)
        break
      }
    }
  }
  const types = Object.fromEntries((await query(`DESCRIBE SELECT * FROM read_parquet(${quoted(file)})`))
    .map(r => [r.column_name, r.column_type]))
  const nanos = options.timeUnit === 'ns'
  const duckTypes = { int32: 'INTEGER', double: 'DOUBLE', time: nanos ? 'TIMESTAMP_NS' : 'TIMESTAMP', float: 'FLOAT', count: 'USMALLINT' }
  for (const c of columns) check(types[c.name] === duckTypes[c.kind], `${label}: DuckDB type of ${c.name} ${types[c.name]}`)

  // DuckDB: the schema as written.
  const schema = Object.fromEntries((await query(`SELECT * FROM parquet_schema(${quoted(file)})`)).map(r => [r.name, r]))
  for (const c of columns) {
    const s = schema[c.name]
    if (!s) { fail(`${label}: parquet_schema has no ${c.name}`); continue }
    const physical = { int32: 'INT32', count: 'INT32', double: 'DOUBLE', float: 'FLOAT', time: 'INT64' }[c.kind]
    check(s.type === physical, `${label}: ${c.name} is ${s.type}`)
    check(s.repetition_type === (c.kind === 'time' ? 'OPTIONAL' : 'REQUIRED'), `${label}: ${c.name} ${s.repetition_type}`)
    if (c.kind === 'count') {
      check(s.converted_type === 'UINT_16', `${label}: ${c.name} converted ${s.converted_type}`)
      // DuckDB prints the 8-bit bitWidth as a character: 16 shows as "\x10".
      check(/^IntType\(bitWidth=(16|\x10), isSigned=(0|false)\)$/.test(String(s.logical_type)),
        `${label}: ${c.name} logical ${s.logical_type}`)
    }
    if (c.kind === 'time') {
      check(/TIMESTAMP/i.test(String(s.logical_type)) && (nanos ? /NANOS/ : /MICROS/).test(String(s.logical_type)) &&
        /isAdjustedToUTC=0|isAdjustedToUTC=false/.test(String(s.logical_type)),
        `${label}: time logical ${s.logical_type}`)
      // A converted type TIMESTAMP_MICROS would say adjusted to UTC.
      check(s.converted_type === null, `${label}: time converted ${s.converted_type}`)
    }
  }

  // DuckDB: codecs and statistics of every chunk.
  const chunks = await query(`SELECT * FROM parquet_metadata(${quoted(file)})`)
  check(chunks.length === columns.length, `${label}: ${chunks.length} chunks`)
  for (const chunk of chunks) {
    const c = wanted.find(w => w.name === chunk.path_in_schema)
    if (!c) { fail(`${label}: chunk of ${chunk.path_in_schema}`); continue }
    check(chunk.compression === codecNames[options.codec || 'zstd'], `${label}: ${c.name} compression ${chunk.compression}`)
    check(Number(chunk.row_group_num_rows) === samples, `${label}: row group rows ${chunk.row_group_num_rows}`)
    const present = c.values.filter(v => v !== null)
    const nulls = c.values.length - present.length
    check(Number(chunk.stats_null_count) === nulls, `${label}: ${c.name} null count ${chunk.stats_null_count}, not ${nulls}`)
    if (present.length === 0) {
      check(chunk.stats_min_value === null && chunk.stats_max_value === null, `${label}: ${c.name} has a min of no values`)
      continue
    }
    const min = present.reduce((a, b) => (b < a ? b : a))
    const max = present.reduce((a, b) => (b > a ? b : a))
    const asNumber = text => (c.kind === 'time' ? null : Number(text))
    if (c.kind === 'time') {
      // DuckDB shows timestamps as text; the exact nanoseconds are checked through hyparquet below.
      check(chunk.stats_min_value !== null && chunk.stats_max_value !== null, `${label}: time has no min or max`)
    } else {
      const norm = c.kind === 'float' ? Math.fround : x => x
      check(norm(asNumber(chunk.stats_min_value)) === min, `${label}: ${c.name} min ${chunk.stats_min_value}, not ${min}`)
      check(norm(asNumber(chunk.stats_max_value)) === max, `${label}: ${c.name} max ${chunk.stats_max_value}, not ${max}`)
    }
    c.min = min
    c.max = max
  }

  // DuckDB: the footer's key-value metadata.
  const kv = Object.fromEntries((await query(`SELECT decode(key) AS k, decode(value) AS v FROM parquet_kv_metadata(${quoted(file)})`)).map(r => [r.k, r.v]))
  const wantKv = {
    'tezconv.log': logName(logFile),
    'tezconv.first_module': String(facts.first),
    'tezconv.samples': String(samples),
    'tezconv.complete': String(complete),
    'tezconv.scale': 'value = count * 500 / 4095',
  }
  if (facts.startText) wantKv['tezconv.start'] = facts.startText
  if (options.rate) wantKv['tezconv.rate'] = options.rate
  check(JSON.stringify(Object.keys(kv).sort()) === JSON.stringify(Object.keys(wantKv).sort()), `${label}: metadata keys ${Object.keys(kv)}`)
  for (const [k, v] of Object.entries(wantKv)) check(kv[k] === v, `${label}: ${k} = ${kv[k]}, not ${v}`)

  // hyparquet: the metadata, statistics and every value, read on its own.
  const buffer = await asyncBufferFromFile(file)
  const meta = await parquetMetadataAsync(buffer, { parsers: rawTimes })
  check(Number(meta.num_rows) === samples, `${label}: hyparquet rows ${meta.num_rows}`)
  check(/^tezconv version /.test(meta.created_by), `${label}: created_by ${meta.created_by}`)
  const hyKv = Object.fromEntries((meta.key_value_metadata || []).map(p => [p.key, p.value]))
  check(JSON.stringify(hyKv) === JSON.stringify(kv) || Object.entries(wantKv).every(([k, v]) => hyKv[k] === v), `${label}: hyparquet metadata`)
  for (const chunk of meta.row_groups[0].columns) {
    const name = chunk.meta_data.path_in_schema[0]
    const c = wanted.find(w => w.name === name)
    const stats = chunk.meta_data.statistics
    if (c.min === undefined) continue
    const norm = v => (c.kind === 'time' ? BigInt(v) : Number(v))
    check(norm(stats.min_value) === c.min || (c.min === 0 && norm(stats.min_value) === 0), `${label}: hyparquet ${name} min ${stats.min_value}`)
    check(norm(stats.max_value) === c.max, `${label}: hyparquet ${name} max ${stats.max_value}`)
  }
  const read = {}
  await parquetRead({
    file: buffer, compressors, parsers: rawTimes,
    onChunk: chunk => { (read[chunk.columnName] ||= []).push(...Array.from(chunk.columnData)) },
  })
  for (const c of wanted) {
    const values = read[c.name] || []
    check(values.length === samples, `${label}: hyparquet ${c.name} has ${values.length} rows`)
    for (let s = 0; s < samples; s++) {
      let v = values[s]
      if (c.kind === 'count' || c.kind === 'int32') v = Number(v)
      if (!same(c.kind, v, c.values[s])) {
        fail(`${label}: hyparquet ${c.name}[${s}] = ${v}, not ${c.values[s]}`)
        break
      }
    }
  }
  // polars: the types and every value.
  const frame = pl.readParquet(file)
  check(JSON.stringify(frame.columns) === JSON.stringify(columns.map(c => c.name)), `${label}: polars columns ${frame.columns}`)
  const polarsTypes = { int32: 'Int32', double: 'Float64', time: `Datetime(${nanos ? 'ns' : 'us'},)`, float: 'Float32', count: 'UInt16' }
  for (const c of wanted) {
    if (!frame.columns.includes(c.name)) continue
    const series = frame.getColumn(c.name)
    check(String(series.dtype) === `DataType(${polarsTypes[c.kind]})`, `${label}: polars type of ${c.name} ${series.dtype}`)
    // Int64 text keeps every digit; a JS number would not.
    const values = c.kind === 'time'
      ? series.cast(pl.Int64).cast(pl.Utf8).toArray().map(v => (v === null ? null : BigInt(v)))
      : series.toArray()
    firstDifference('polars', label, c, values, samples)
  }

  // arrow-rs: the types, the key-value metadata and every value.
  const table = tableFromIPC(arrowRs.readParquet(new Uint8Array(fs.readFileSync(file))).intoIPCStream())
  check(table.numRows === samples, `${label}: arrow-rs has ${table.numRows} rows`)
  const arrowTypes = { int32: 'Int32', double: 'Float64', time: `Timestamp<${nanos ? 'NANO' : 'MICRO'}SECOND>`, float: 'Float32', count: 'Uint16' }
  for (const c of wanted) {
    const vector = table.getChild(c.name)
    if (!vector) { fail(`${label}: arrow-rs has no ${c.name}`); continue }
    check(String(vector.type) === arrowTypes[c.kind], `${label}: arrow-rs type of ${c.name} ${vector.type}`)
    if (c.kind === 'time') check(vector.type.timezone === null, `${label}: arrow-rs time zone ${vector.type.timezone}`)
    firstDifference('arrow-rs', label, c, arrowValues(vector), samples)
  }
  const arrowKv = Object.fromEntries(table.schema.metadata)
  for (const [k, v] of Object.entries(wantKv)) check(arrowKv[k] === v, `${label}: arrow-rs ${k} = ${arrowKv[k]}, not ${v}`)
  return samples
}

// hyparquet's times as the integers stored.
const rawTimes = { timestampFromMicroseconds: n => n, timestampFromNanoseconds: n => n }

// A reader's column against the wanted values: its length and its first wrong value.
function firstDifference(reader, label, c, values, samples) {
  check(values.length === samples, `${label}: ${reader} ${c.name} has ${values.length} rows, not ${samples}`)
  for (let s = 0; s < samples; s++) {
    if (!same(c.kind, values[s], c.values[s])) {
      fail(`${label}: ${reader} ${c.name}[${s}] = ${values[s]}, not ${c.values[s]}`)
      return
    }
  }
}

// An Arrow column's values with their nulls, timestamps as BigInt (Vector.get gives milliseconds).
function arrowValues(vector) {
  const out = []
  let i = 0
  for (const data of vector.data) {
    if (data.offset !== 0) throw new Error('an Arrow chunk with an offset')
    for (let j = 0; j < data.length; j++, i++) out.push(vector.isValid(i) ? data.values[j] : null)
  }
  return out
}

// The CSV of the same logs and rate: a `time` after `time_s` for a log whose name gives a start,
// the same instant as Parquet's in the fewest fraction digits (at most 9) that hold every sample's
// instant exactly, cut there.
function checkCsvTimes(logFiles, options) {
  const out = path.join(scratch, `csv${call}`)
  const named = logFiles.filter(f => typeof f === 'string')
  execFileSync(program, ['convert', '-q', '--partial', '--rate', options.rate, '-c', '0', '-o', out, ...named],
    { stdio: ['ignore', 'ignore', 'inherit'] })
  const [n, d] = rateFraction(options.rate)
  let digits = 0
  while (digits < 9 && (10n ** BigInt(digits) * d) % n !== 0n) digits += 1
  for (const logFile of named) {
    const label = `${logName(logFile)} as CSV (rate ${options.rate})`
    const facts = nameFacts(logName(logFile))
    const lines = fs.readFileSync(path.join(out, logName(logFile).replace(/\.[^.]*$/, '') + '.csv'), 'latin1').split('\n')
    const header = lines[0].split(',')
    check(header[2] === (facts.startNs === null ? 'module0_ch0' : 'time'), `${label}: header ${lines[0]}`)
    if (facts.startNs === null) continue
    const { samples } = logCounts(logFile)
    for (let s = 0; s < samples; s++) {
      // Parquet's nanoseconds, with no 64-bit bound, cut to the digits.
      const ns = facts.startNs + BigInt(s) * 1000000000n * d / n
      const ticks = ns / 10n ** BigInt(9 - digits) - (ns < 0n && ns % 10n ** BigInt(9 - digits) !== 0n ? 1n : 0n)
      const unit = 10n ** BigInt(digits)
      const seconds = ticks / unit - (ticks < 0n && ticks % unit !== 0n ? 1n : 0n)
      const fraction = String(ticks - seconds * unit).padStart(digits, '0')
      const want = new Date(Number(seconds) * 1000).toISOString().slice(0, 19) + (digits > 0 ? `.${fraction}` : '')
      const got = lines[1 + s].split(',')[2]
      if (got !== want) { fail(`${label}: time[${s}] = ${got}, not ${want}`); break }
    }
  }
}

// One call of the program over `logFiles` into a fresh directory, then every file checked and the
// directory read as one table.
let call = 0
async function checkCall(logFiles, options) {
  const out = path.join(scratch, `out${++call}`)
  fs.mkdirSync(out)
  const args = mode === 'convert' ? ['convert', '-q', '-f', 'parquet'] : []
  args.push('--partial', '-o', out)
  if (options.codec) args.push('--compression', options.codec)
  if (options.raw) args.push('--raw')
  if (options.rate) args.push('--rate', options.rate)
  if (options.module !== undefined) args.push('-m', String(options.module))
  if (options.channel !== undefined) args.push('-c', String(options.channel))
  if (options.timeUnit) args.push('--time-unit', options.timeUnit)
  // A name that is no UTF-8 goes in a list of names: a command line of Node.js is UTF-8.
  const odd = logFiles.filter(f => typeof f !== 'string')
  if (odd.length > 0) {
    const list = path.join(scratch, `list${call}`)
    fs.writeFileSync(list, Buffer.concat(odd.flatMap(f => [f.path, Buffer.from('\n')])))
    args.push('--files-from', list)
  }
  execFileSync(program, [...args, ...logFiles.filter(f => typeof f === 'string')], { stdio: ['ignore', 'ignore', 'inherit'] })
  let rows = 0
  for (const [k, logFile] of logFiles.entries()) {
    let file = path.join(out, logName(logFile).replace(/\.[^.]*$/, '') + '.parquet')
    if (typeof logFile !== 'string') {
      // Its output under a name that the readers' paths can hold.
      const bytes = logFile.path.subarray(path.dirname(logFile.path.toString('latin1')).length + 1)
      const own = Buffer.concat([Buffer.from(out + '/'), bytes.subarray(0, bytes.lastIndexOf('.')), Buffer.from('.parquet')])
      file = path.join(out, `log${k}.parquet`)
      if (fs.existsSync(own)) fs.renameSync(own, file)
    }
    if (!fs.existsSync(file)) { fail(`no ${file}`); continue }
    rows += await checkFile(file, logFile, options)
  }
  // Logs of one first module make files of one schema, read as one table as they are; those of
  // several modules differ in their channels' names, and are one table by name.
  const ids = new Set(logFiles.map(f => nameFacts(logName(f)).first))
  const glob = `read_parquet(${quoted(path.join(out, '*.parquet'))}${ids.size > 1 ? ', union_by_name = true' : ''})`
  const names = (await query(`DESCRIBE SELECT * FROM ${glob}`)).map(r => r.column_name)
  const [all] = await query(`SELECT count(*) AS n, ${names.map(n => `count("${n}") AS "${n}"`).join(', ')} FROM ${glob}`)
  check(Number(all.n) === rows, `call ${call}: the folder as one table has ${all.n} rows, not ${rows}`)
  if (ids.size === 1) {
    const first = expectedColumns(logFiles[0], options).columns.map(c => c.name)
    check(JSON.stringify(names) === JSON.stringify(first), `call ${call}: the folder's columns ${names}`)
    for (const name of names) {
      if (name !== 'time') check(Number(all[name]) === rows, `call ${call}: ${name} has ${all[name]} values, not ${rows}`)
    }
  }
  if (options.rate) checkCsvTimes(logFiles, options)
  console.log(`call ${call}: ${logFiles.length} file(s), ${rows} rows, ${JSON.stringify(options)}`)
}

try {
  const kinds = [logs.random, logs.short, logs.wide, logs.every, logs.constant, logs.twoCounts, logs.minusId]
  await checkCall([...kinds, logs.over, logs.notUtf8], {})
  for (const codec of ['zstd', 'snappy', 'gzip', 'none']) await checkCall([logs.random, logs.every], { codec })
  await checkCall([logs.random, logs.wide, logs.every, logs.constant], { raw: true })
  await checkCall([logs.random, logs.noStart, logs.lastYear, logs.firstYear], { rate: '1000' })
  await checkCall([logs.random, logs.noStart, logs.lastYear, logs.firstYear], { rate: '1000', timeUnit: 'ns' })
  await checkCall([logs.short, logs.over], { rate: '2000000000.00000000000000000001', timeUnit: 'ns' })
  await checkCall([logs.short, logs.notUtf8], { rate: '3', timeUnit: 'us', raw: true })
  await checkCall([logs.random, logs.noStart, logs.lastYear, logs.short], { rate: '1e3', codec: 'snappy' })
  await checkCall([logs.random, logs.noStart], { rate: '204.8', raw: true })
  await checkCall([logs.random, logs.short], { rate: '2.5', module: 1, channel: 5 })
  await checkCall([logs.every], { module: 0, channel: 11, codec: 'gzip' })
} finally {
  duck.closeSync?.()
  fs.rmSync(scratch, { recursive: true, force: true })
}
if (failures > 0) {
  console.error(`${failures} check(s) failed`)
  process.exit(1)
}
console.log('all four readers agree with every value')
