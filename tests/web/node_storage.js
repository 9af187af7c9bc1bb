// The core tests run under node, which has no localStorage: an in-memory one with the browser's
// calls, so that the browser's store and settings run in the tests as in the page.
if (typeof globalThis.localStorage === "undefined") {
  const items = new Map();
  globalThis.localStorage = {
    get length() { return items.size; },
    key(i) { return i < items.size ? Array.from(items.keys())[i] : null; },
    getItem(k) { return items.has(String(k)) ? items.get(String(k)) : null; },
    setItem(k, v) {
      if (globalThis.localStorageFull) {
        const e = new Error("the quota has been exceeded");
        e.name = "QuotaExceededError";
        throw e;
      }
      items.set(String(k), String(v));
    },
    removeItem(k) { items.delete(String(k)); },
    clear() { items.clear(); },
  };
}
