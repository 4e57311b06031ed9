// Run by vscode_test.sh: drives the workbench of a code-server that has the
// extension installed and the scratch board open, in a headless Chromium.
// Checks, in order: the language mode and the grammar's colours of
// MENUS.ZNT; the diagnostic of the fault the board was given; a line typed
// with an error getting its squiggle and its entry in the Problems panel
// (the kind as the code, zent as the source), and losing both when it is
// taken back; Go to Definition of a macro call opening MACROS.ZNT at its
// MACRO: line; the hover of a call showing its expansion. Each failure is
// printed; the exit code is 1 when there is one.
// Environment: CODE_SERVER_URL, BOARD, CHROMIUM, SCREENSHOT (a PNG written
// with the diagnostic shown, when set).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const board = process.env.BOARD;
const failures = [];
const fail = (text) => {
  failures.push(text);
  console.log(`FAIL: ${text}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The line (from 1) of `file` in the board that holds `text`.
function lineOf(file, text) {
  const lines = fs.readFileSync(path.join(board, file), 'latin1').split(/\r?\n/);
  const index = lines.findIndex((line) => line.includes(text));
  if (index < 0) throw new Error(`${file} has no line with ${text}`);
  return index + 1;
}

// Waits up to `ms` for `test` (run in the page) to give a true value.
async function until(page, test, arg, ms = 30000) {
  try {
    await page.waitForFunction(test, { timeout: ms, polling: 100 }, arg);
    return true;
  } catch {
    return false;
  }
}

const statusText = (page, id) =>
  page.evaluate((id) => {
    const item = document.getElementById(id);
    return item ? item.textContent.trim() : '';
  }, id);

const activeTab = (page) =>
  page.evaluate(() => {
    const tab = document.querySelector('.tab.active');
    return tab ? tab.getAttribute('aria-label') : '';
  });

async function runCommand(page, name) {
  await page.keyboard.press('F1');
  await page.waitForSelector('.quick-input-widget input', { visible: true });
  // F1 opens the palette with its ">" typed already.
  await page.keyboard.type(name);
  const listed = await until(page, (name) => {
    const row = document.querySelector('.quick-input-list .monaco-list-row.focused');
    return row && row.textContent.includes(name);
  }, name);
  if (!listed) throw new Error(`the command palette does not list ${name}`);
  await page.keyboard.press('Enter');
  await sleep(300);
}

async function openFile(page, name) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyP');
  await page.keyboard.up('Control');
  await page.waitForSelector('.quick-input-widget input', { visible: true });
  await page.keyboard.type(name);
  const listed = await until(page, (name) => {
    const row = document.querySelector('.quick-input-list .monaco-list-row.focused');
    return row && row.textContent.includes(name);
  }, name);
  if (!listed) throw new Error(`Quick Open does not list ${name}`);
  await page.keyboard.press('Enter');
  if (!(await until(page, (name) => {
    const tab = document.querySelector('.tab.active');
    return tab && tab.getAttribute('aria-label').startsWith(name);
  }, name))) {
    const tabs = await page.evaluate(() => [...document.querySelectorAll('.tab')]
      .map((tab) => `${tab.className}: ${tab.getAttribute('aria-label')}`).join('; '));
    throw new Error(`${name} did not open (tabs: ${tabs})`);
  }
  await clickEditor(page);
}

// A click into the editor's text, once it has drawn its lines: a tab is
// active before that.
async function clickEditor(page) {
  const lines = '.editor-group-container .monaco-editor .view-lines';
  await page.waitForSelector(lines, { visible: true, timeout: 30000 });
  await page.click(lines);
}

async function goToLine(page, line, column = 1) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyG');
  await page.keyboard.up('Control');
  await page.waitForSelector('.quick-input-widget input', { visible: true });
  await page.keyboard.type(`${line}:${column}`);
  await page.keyboard.press('Enter');
  await until(page, (want) => {
    const item = document.getElementById('status.editor.selection');
    return item && item.textContent.includes(want);
  }, `Ln ${line}, Col ${column}`, 5000);
}

// The text colour of the first token of the view line holding `text` that
// starts with `token`.
const tokenColour = (page, text, token) =>
  page.evaluate((text, token) => {
    const plain = (s) => s.replace(/\u00a0/g, ' ');
    for (const line of document.querySelectorAll('.editor-group-container .view-line')) {
      if (!plain(line.textContent).includes(text)) continue;
      for (const span of line.querySelectorAll('span > span')) {
        if (plain(span.textContent).startsWith(token)) return getComputedStyle(span).color;
      }
    }
    return null;
  }, text, token);

const zentProblems = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.markers-panel .monaco-list-row')]
    .map((row) => row.textContent.replace(/\u00a0/g, ' ')));

const squiggles = (page) =>
  page.evaluate(() =>
    document.querySelectorAll('.editor-group-container .squiggly-error').length);

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zent-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--window-size=1400,900'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM, headless: true, args,
    defaultViewport: { width: 1400, height: 900 },
  });
  const page = await browser.newPage();
  try {
    await page.goto(`${process.env.CODE_SERVER_URL}/?folder=${encodeURIComponent(board)}`);
    await page.waitForSelector('.monaco-workbench .part.statusbar', { timeout: 60000 });
    await sleep(2000);

    await openFile(page, 'MENUS.ZNT');
    if (!(await until(page, () => {
      const item = document.getElementById('status.editor.mode');
      return item && item.textContent.trim() === 'zent';
    }))) {
      fail(`the language mode of MENUS.ZNT is "${await statusText(page, 'status.editor.mode')}",` +
        ' not zent');
    }
    // The grammar: a comment, MENU: and the plain text of a TEXT= line each
    // in a colour of their own.
    await until(page, () => document.querySelectorAll('.view-line span > span').length > 20);
    await sleep(1000);
    const comment = await tokenColour(page, '; The main menu', ';');
    const menu = await tokenColour(page, 'MENU:TOP', 'MENU:');
    const plain = await tokenColour(page, 'TEXT=Questions', 'Questions');
    if (!comment || !menu || !plain || new Set([comment, menu, plain]).size !== 3) {
      fail(`the grammar does not colour the text: comment ${comment}, MENU: ${menu}, ` +
        `plain text ${plain}`);
    }

    // The fault the board was given, reported from the file as it is.
    const fault = lineOf('MENUS.ZNT', '@NOSUCHMACRO:');
    await runCommand(page, 'View: Toggle Problems');
    if (!(await until(page, () => [...document.querySelectorAll(
      '.markers-panel .monaco-list-row')].some((row) => row.textContent.includes('undefined-macro'))))) {
      fail(`no problem for the undefined macro of line ${fault}: ${await zentProblems(page)}`);
    }

    // A line typed with an error after MENU:TOP.
    const top = lineOf('MENUS.ZNT', 'MENU:TOP');
    await clickEditor(page);
    await goToLine(page, top + 1);
    await page.keyboard.type('THIS IS NO KEYWORD');
    await page.keyboard.press('Enter');
    const typed = await until(page, () => [...document.querySelectorAll(
      '.markers-panel .monaco-list-row')].some((row) => row.textContent.includes('no-keyword')));
    const problems = await zentProblems(page);
    const entry = problems.find((row) => row.includes('no-keyword'));
    if (!typed || !entry) {
      fail(`no problem for the typed line: ${JSON.stringify(problems)}`);
    } else {
      if (!entry.includes('zent')) fail(`the problem does not name zent as its source: ${entry}`);
      if (!entry.includes(`Ln ${top + 1}`)) fail(`the problem is not on line ${top + 1}: ${entry}`);
    }
    if (!(await until(page, () =>
      document.querySelectorAll('.editor-group-container .squiggly-error').length >= 1))) {
      fail('the typed line has no squiggle');
    }
    const withTyped = await squiggles(page);
    if (process.env.SCREENSHOT) {
      await sleep(500);
      await page.screenshot({ path: process.env.SCREENSHOT });
    }

    // Taken back: its problem and its squiggle go, the board's fault stays.
    await clickEditor(page);
    await goToLine(page, top + 1);
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyK');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    if (!(await until(page, () => ![...document.querySelectorAll(
      '.markers-panel .monaco-list-row')].some((row) => row.textContent.includes('no-keyword'))))) {
      fail(`the problem stays after the line is taken back: ${await zentProblems(page)}`);
    }
    if (!(await until(page, (before) => document.querySelectorAll(
      '.editor-group-container .squiggly-error').length < before, withTyped, 10000))) {
      fail('the squiggle stays after the line is taken back');
    }
    if (!(await zentProblems(page)).some((row) => row.includes('undefined-macro'))) {
      fail('the problem of the undefined macro went with the typed line');
    }

    // Go to Definition on GOTO of a call: MACROS.ZNT at its MACRO: line.
    const call = lineOf('MENUS.ZNT', '@GOTO:(M,');
    await goToLine(page, call, 3);
    await page.keyboard.press('F12');
    const definition = lineOf('MACROS.ZNT', 'MACRO:GOTO');
    if (!(await until(page, (want) => {
      const tab = document.querySelector('.tab.active');
      const item = document.getElementById('status.editor.selection');
      return tab && tab.getAttribute('aria-label').startsWith('MACROS.ZNT') && item &&
        item.textContent.includes(`Ln ${want},`);
    }, definition))) {
      fail(`Go to Definition of GOTO: at ${await activeTab(page)} ` +
        `${await statusText(page, 'status.editor.selection')}, not MACROS.ZNT Ln ${definition}`);
    }

    // The hover of the call: its expansion.
    await openFile(page, 'MENUS.ZNT');
    await goToLine(page, call, 3);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyK');
    await page.keyboard.press('KeyI');
    await page.keyboard.up('Control');
    if (!(await until(page, () => [...document.querySelectorAll('.monaco-hover')].some(
      (hover) => hover.textContent.includes('expands to') &&
        hover.textContent.includes('DATA=MESSAGES'))))) {
      const shown = await page.evaluate(() => [...document.querySelectorAll('.monaco-hover')]
        .map((hover) => hover.textContent).join(' | '));
      fail(`the hover of the call does not show its expansion: ${shown}`);
    }
  } catch (error) {
    // What the workbench showed when a step could not go on.
    if (process.env.FAILURE_SCREENSHOT) await page.screenshot({ path: process.env.FAILURE_SCREENSHOT });
    throw error;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => {
  if (failures.length > 0) process.exit(1);
  console.log('the extension answered as expected (code-server)');
}, (error) => {
  console.log(`FAIL: ${error && error.stack ? error.stack : error}`);
  process.exit(1);
});
