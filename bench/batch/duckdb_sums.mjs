// Times DuckDB summing every column of a folder of Parquet files and of the same logs' CSVs, the
// same query through the same DuckDB, and prints "parquet_s csv_s" (medians of the rounds). The
// DuckDB is the readers' check's (tests/readers, installed with npm ci --prefix tests/readers).
// Usage: node duckdb_sums.mjs PARQUET_DIR CSV_DIR ROUNDS
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..')
const require = createRequire(path.join(root, 'tests/readers/package.json'))
const { DuckDBInstance } = require('@duckdb/node-api')

const [parquetDir, csvDir, roundsText] = process.argv.slice(2)
const rounds = Number(roundsText || 3)
const instance = await DuckDBInstance.create(':memory:')
const duck = await instance.connect()
const quoted = text => `'${text.replaceAll("'", "''")}'`

async function sumsQuery(source) {
  const columns = (await duck.runAndReadAll(`DESCRIBE SELECT * FROM ${source}`)).getRowObjects()
  return `SELECT ${columns.map(c => `sum("${c.column_name}")`).join(', ')} FROM ${source}`
}

async function medianSeconds(query) {
  const times = []
  for (let round = 0; round < rounds; round++) {
    const start = process.hrtime.bigint()
    await duck.runAndReadAll(query)
    times.push(Number(process.hrtime.bigint() - start) / 1e9)
  }
  times.sort((a, b) => a - b)
  return times[Math.floor(times.length / 2)]
}

const parquet = await sumsQuery(`read_parquet(${quoted(path.join(parquetDir, '*.parquet'))})`)
const csv = await sumsQuery(`read_csv(${quoted(path.join(csvDir, '*.csv'))})`)
const [parquetSums] = (await duck.runAndReadAll(parquet)).getRows()
const [csvSums] = (await duck.runAndReadAll(csv)).getRows()
// The CSV holds two decimals of each float: the sums agree within half a cent a row.
const [[rows]] = (await duck.runAndReadAll(
  `SELECT count(*) FROM read_parquet(${quoted(path.join(parquetDir, '*.parquet'))})`)).getRows()
if (parquetSums.length !== csvSums.length || Number(rows) === 0 ||
    parquetSums.some((sum, k) => Math.abs(Number(sum) - Number(csvSums[k])) > 0.005 * Number(rows))) {
  console.error('the sums over the Parquet files and over the CSVs differ')
  process.exit(1)
}
console.log(`${(await medianSeconds(parquet)).toFixed(4)} ${(await medianSeconds(csv)).toFixed(4)}`)
