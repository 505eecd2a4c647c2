// First: the start's first commands leave before the rest is evaluated.
import './shell/sendStartLoads.js'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { markPlatform } from './bridge/platform.js'
import './styles/index.css'

markPlatform()
createApp(App).use(createPinia()).mount('#app')
