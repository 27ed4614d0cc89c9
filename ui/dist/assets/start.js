// Start page of the program until the full user interface is supplied: it
// reaches the command bridge (POST /ipc/<command>) and lists the window events
// that arrive over the event stream. The session cookie set when the browser
// first came through the printed address stands for the bridge token.
const status = document.getElementById('status');
const answer = document.getElementById('answer');

export async function invoke(command, args = {}) {
  const reply = await fetch('/ipc/' + encodeURIComponent(command), {
    method: 'POST',
    credentials: 'same-origin',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  const body = await reply.json();
  if (!reply.ok) throw new Error(typeof body === 'string' ? body : JSON.stringify(body));
  return body;
}

document.getElementById('call').addEventListener('submit', async (event) => {
  event.preventDefault();
  const command = document.getElementById('command').value.trim();
  const text = document.getElementById('args').value.trim();
  try {
    const result = await invoke(command, text ? JSON.parse(text) : {});
    answer.textContent = JSON.stringify(result, null, 2);
    answer.className = 'ok';
  } catch (error) {
    answer.textContent = String(error.message || error);
    answer.className = 'failed';
  }
});

const events = new EventSource('/events');
events.addEventListener('open', () => { status.textContent = 'connected'; });
events.addEventListener('error', () => { status.textContent = 'disconnected'; });
events.addEventListener('barcode-event', (event) => {
  const item = document.createElement('li');
  item.textContent = 'barcode-event ' + event.data;
  document.getElementById('events').prepend(item);
});
