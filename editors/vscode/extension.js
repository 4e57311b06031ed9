// The zent extension: the language client of `zent --lsp` for the menu
// sources. The server is started from the settings zent.path and zent.utf8,
// and started again when either changes; its standard error goes to the
// output channel "zent". A zent that cannot be started is reported once, with
// the path tried and the setting that names it.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;
let output;

function serverOptions() {
  const config = vscode.workspace.getConfiguration('zent');
  const args = ['--lsp'];
  if (config.get('utf8')) args.push('--utf8');
  // No transport: the server talks on its standard input and output without
  // being told so (zent takes no --stdio).
  return { command: config.get('path') || 'zent', args };
}

async function start() {
  const server = serverOptions();
  output.appendLine(`starting ${server.command} ${server.args.join(' ')}`);
  client = new LanguageClient(
    'zent',
    'zent',
    server,
    {
      documentSelector: [{ language: 'zent' }],
      outputChannel: output,
      // A server that cannot be started is told of once, below, not again and
      // again by the client.
      initializationFailedHandler: () => false,
    });
  try {
    await client.start();
  } catch (error) {
    client = undefined;
    const notFound = error && (error.code === 'ENOENT' || /ENOENT/.test(String(error.message)));
    const text = notFound
      ? `zent was not found: "${server.command}" could not be started. Install zent, or set ` +
        '"zent.path" to the full path of the program.'
      : `The zent language server could not be started (${server.command} ` +
        `${server.args.join(' ')}): ${error && error.message ? error.message : error}`;
    output.appendLine(text);
    const choice = await vscode.window.showErrorMessage(text, 'Open Settings', 'Show Output');
    if (choice === 'Open Settings') {
      vscode.commands.executeCommand('workbench.action.openSettings', 'zent.path');
    } else if (choice === 'Show Output') {
      output.show(true);
    }
  }
}

async function stop() {
  if (!client) return;
  const running = client;
  client = undefined;
  try {
    await running.stop();
  } catch (error) {
    output.appendLine(`the server did not stop cleanly: ${error && error.message}`);
  }
}

async function restart() {
  await stop();
  await start();
}

function activate(context) {
  output = vscode.window.createOutputChannel('zent');
  context.subscriptions.push(output);
  context.subscriptions.push(vscode.commands.registerCommand('zent.restartServer', restart));
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((event) => {
    if (event.affectsConfiguration('zent.path') || event.affectsConfiguration('zent.utf8')) {
      restart();
    }
  }));
  return start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
