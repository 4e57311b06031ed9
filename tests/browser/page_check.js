// Run by page_test.sh: loads the page of `unzent --html` from its file in a
// headless Chromium with the network off, and checks the rendered page
// against the MENUS.ZNT that unzent decompiled from the same menu files:
// every menu has its element, every link within the page its target, every
// item's text is shown, the first items of each menu have the DOS colours
// of their Fg= and Bg= as computed colours; the screenshot is not blank.
// Each failure is printed; the exit code is 1 when there is one.
// Environment: PAGE (the page), MENUS (the decompiled MENUS.ZNT), CHROMIUM,
// SCREENSHOT (where the PNG goes).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const failures = [];
const fail = (text) => {
  failures.push(text);
  console.log(`FAIL: ${text}`);
};

// The 16 colours of the DOS text screen, as a browser computes them.
const palette = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
].map(([r, g, b]) => `rgb(${r}, ${g}, ${b})`);

// The menus of MENUS.ZNT: name, and the items with their Text, Fg and Bg.
function readMenus(file) {
  const menus = [];
  let item = null;
  for (const line of fs.readFileSync(file, 'latin1').split(/\r?\n/)) {
    const menu = /^MENU: (.*)$/.exec(line);
    if (menu) {
      menus.push({ name: menu[1], items: [] });
      item = null;
      continue;
    }
    if (/^TYPE=/.test(line)) {
      item = { text: '', fg: 0, bg: 0 };
      menus[menus.length - 1].items.push(item);
      continue;
    }
    const field = /^\s*(Text|Fg|Bg)=(.*)$/.exec(line);
    if (field && item) {
      // MENUS.ZNT writes a literal at sign as "@@".
      if (field[1] === 'Text') item.text = field[2].replaceAll('@@', '@');
      else item[field[1].toLowerCase()] = Number(field[2]);
    }
  }
  return menus;
}

(async () => {
  const menus = readMenus(process.env.MENUS);
  if (menus.length === 0) throw new Error('MENUS.ZNT holds no menu');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zent-page-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM,
    headless: true,
    args,
    defaultViewport: { width: 1100, height: 1400 },
  });
  try {
    const page = await browser.newPage();
    // The network off: nothing but the page's own file may load.
    await page.setOfflineMode(true);
    await page.setRequestInterception(true);
    const pageUrl = `file://${path.resolve(process.env.PAGE)}`;
    page.on('request', (request) => {
      // The screenshot read back below comes as a data: address.
      if (request.url() === pageUrl || request.url().startsWith('data:')) {
        request.continue();
      } else {
        fail(`the page asked for ${request.url().slice(0, 100)}`);
        request.abort();
      }
    });
    await page.goto(pageUrl, { waitUntil: 'load', timeout: 60000 });

    const found = await page.evaluate((menus) => {
      const id = (name) => `menu-${name}`;
      const shown = (element) => {
        const box = element.getBoundingClientRect();
        return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
      };
      const result = { missingElements: [], brokenLinks: [], unshown: [], colours: [] };
      for (const menu of menus) {
        const section = document.getElementById(id(menu.name));
        if (!section) {
          result.missingElements.push(menu.name);
          continue;
        }
        const cells = [...section.querySelectorAll('tbody tr')].map((row) => row.cells[1]);
        menu.items.forEach((item, k) => {
          const cell = cells[k];
          if (!cell || cell.innerText !== item.text || (item.text !== '' && !shown(cell))) {
            result.unshown.push(`${menu.name} item ${k + 1}: ${JSON.stringify(item.text)}`);
            return;
          }
          if (k < 2) {
            const style = getComputedStyle(cell);
            result.colours.push({
              where: `${menu.name} item ${k + 1}`, fg: item.fg, bg: item.bg,
              color: style.color, background: style.backgroundColor,
            });
          }
        });
      }
      for (const link of document.querySelectorAll('a[href^="#"]')) {
        const target = decodeURIComponent(link.getAttribute('href').slice(1));
        if (!document.getElementById(target)) result.brokenLinks.push(target);
      }
      result.links = document.querySelectorAll('a[href^="#"]').length;
      return result;
    }, menus);
    for (const name of found.missingElements) fail(`no element with the id menu-${name}`);
    for (const target of found.brokenLinks) fail(`a link to #${target}, which is not there`);
    for (const item of found.unshown) fail(`not shown: ${item}`);
    if (found.links < menus.length) fail(`only ${found.links} links within the page`);
    if (found.colours.length < 4) fail(`only ${found.colours.length} items' colours checked`);
    for (const c of found.colours) {
      if (c.color !== palette[c.fg & 15] || c.background !== palette[c.bg & 15]) {
        fail(`${c.where}: ${c.color} on ${c.background}, not Fg=${c.fg} on Bg=${c.bg}`);
      }
    }

    // The screenshot, read back through a canvas: many colours, not one.
    const png = await page.screenshot({ encoding: 'base64' });
    fs.writeFileSync(process.env.SCREENSHOT, Buffer.from(png, 'base64'));
    const colours = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const seen = new Set();
      for (let i = 0; i < pixels.length; i += 4 * 7) {
        seen.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
      }
      return seen.size;
    }, png);
    if (colours < 16) fail(`the screenshot holds ${colours} colours: blank`);
    console.log(`${menus.length} menus, ${found.links} links, ${found.colours.length} colours ` +
      `checked; the screenshot holds ${colours} colours`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failures.length === 0 ? 0 : 1);
})().catch((error) => {
  console.log(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
